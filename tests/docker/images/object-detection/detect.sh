# An object detection job. It reports progress, then its detections; DETECT_RESULT chooses how:
#   file     (default) writes them to /tmp/detections.json and names that file as output_path
#   inline   prints them as the result line's output
#   none     prints a line without a result and exits with code 3
# It waits DETECT_SECONDS (default 0) between its two progress lines.
trap 'exit 143' TERM
echo '{"status":"running","message":"Loading the detector","progress":20}'
sleep "${DETECT_SECONDS:-0}" &
wait
echo '{"status":"running","message":"Detecting objects","progress":70}'
detections='{"objects":[{"label":"cat","score":0.92,"box":[12,30,140,160]},{"label":"cup","score":0.81,"box":[200,48,260,120]}]}'
case "${DETECT_RESULT:-file}" in
  file)
    echo "$detections" >/tmp/detections.json
    echo '{"status":"success","output_path":"/tmp/detections.json"}'
    ;;
  inline) echo "{\"status\":\"success\",\"output\":$detections}" ;;
  none)
    echo 'the detector found no input'
    exit 3
    ;;
  *)
    echo "unknown DETECT_RESULT: $DETECT_RESULT" >&2
    exit 2
    ;;
esac
