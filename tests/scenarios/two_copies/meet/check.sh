#!/bin/bash
# Every copy's round clock at the same moment (t = 22 s) agrees within 1 s.
exec bash "$(dirname "$0")/../round_clocks_agree.sh" "$1" "22 s"
