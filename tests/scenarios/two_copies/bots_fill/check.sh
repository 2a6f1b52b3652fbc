#!/bin/bash
# Whenever in the run they came: a bot wrecked a house and was paid for it (the player was
# paid for none), and a bot's blast hit the player.
set -u
OUT="$1/a_alone/output.txt"
grep -Eq 'BOT [1-3] takes [0-9]+ for a wreck' "$OUT" || { echo "check: no bot wrecked a house"; exit 1; }
grep -Eq 'PlayerDamage: BOT [1-3] hits DINO [0-9]+ for [0-9]+' "$OUT" || { echo "check: no bot hit the player"; exit 1; }
echo "$(grep -Ec 'takes [0-9]+ for a wreck' "$OUT") wrecks paid to bots, $(grep -Ec 'hits DINO' "$OUT") hits on the player"
