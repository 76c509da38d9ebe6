#!/bin/sh
# Ends the make whose pid is $1 with status 1 and without a line of its own. Used after the
# launcher's refusal, which is already the one line a newcomer should read: GNU make prints
# "*** [Makefile:..: run] Error 1" under any failed recipe, but exits 1 quietly on SIGQUIT once the
# recipe that sent it ends well. The recipe waits until make is in its handler (SIGQUIT no longer
# caught), so the two cannot cross.
kill -QUIT "$1" 2>/dev/null || exit 1
for _ in $(seq 200); do
  caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || break
  [ -n "$caught" ] || break
  [ $((0x$caught & 4)) -eq 0 ] && break
  sleep 0.05
done
exit 0
