# The engine here loses output written before the attach: wait a moment first.
trap 'exit 143' TERM
sleep 0.5
for progress in 20 40 60 80; do
  echo "{\"status\":\"running\",\"message\":\"Detecting objects\",\"progress\":$progress}"
  sleep 1.5
done
echo '{"status":"success","output":"done"}'
