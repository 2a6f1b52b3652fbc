#!/bin/bash
# Both copies' round clocks at t = 26 s, 6 s after A's Escape, agree within 1 s.
exec bash "$(dirname "$0")/../round_clocks_agree.sh" "$1" "26 s"
