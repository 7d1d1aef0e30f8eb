# A test job. JOB_SCRIPT chooses what it writes:
#   result        one result line
#   progress      progress lines (JSON and plain text), then a result line
#   long-result   a result line of 64 KiB, written in 16 pieces
#   file          a file of JOB_FILE_BYTES bytes (default 3 MiB; byte k is k mod 256) at
#                 /tmp/result.bin, then a result line naming it as output_path
#   sparse-file   a file of JOB_FILE_BYTES zero bytes that takes no room (a hole) at
#                 /tmp/result.bin, then the same result line
#   no-result     a line without a result, then exit code 3
#   silent        nothing, for an hour
#   binary        lines with invalid UTF-8 and a NUL byte, then a result line
#   keep-running  a result line, then an hour of nothing
#   late-result   JOB_SECONDS (default 3) of nothing, then a result line
#   lines         JOB_LINES numbered lines, then a result line
#   stderr        a result line on standard error
#   paced         a line, a line written in two halves 2 s apart, then 1 s later a result line
# Every script writes from its first instant. Long waits end on SIGTERM, so a stop does not
# wait for the engine's grace period.
trap 'exit 143' TERM
idle() {
  sleep "$1" &
  wait
}
result='{"status":"success","output":"done"}'
case "$JOB_SCRIPT" in
  result) echo "$result" ;;
  progress)
    echo '{"status":"running","progress":10}'
    echo 'plain progress text'
    echo '{"status":"running","message":"halfway"}'
    echo '{"status":"success","output":"after progress"}'
    ;;
  long-result)
    printf '{"status":"success","output":"'
    i=0
    while [ $i -lt 16 ]; do
      head -c 4096 /dev/zero | tr '\0' 'x'
      sleep 0.02
      i=$((i + 1))
    done
    echo '"}'
    ;;
  file)
    i=0
    while [ $i -lt 256 ]; do
      printf "\\$(printf %o $i)"
      i=$((i + 1))
    done >/tmp/block
    bytes="${JOB_FILE_BYTES:-3145728}"
    size=256
    while [ $size -lt "$bytes" ]; do
      cat /tmp/block /tmp/block >/tmp/double
      mv /tmp/double /tmp/block
      size=$((size * 2))
    done
    head -c "$bytes" /tmp/block >/tmp/result.bin
    rm /tmp/block
    echo '{"status":"success","output_path":"/tmp/result.bin"}'
    ;;
  sparse-file)
    truncate -s "$JOB_FILE_BYTES" /tmp/result.bin
    echo '{"status":"success","output_path":"/tmp/result.bin"}'
    ;;
  no-result)
    echo 'working on it'
    exit 3
    ;;
  silent) idle 3600 ;;
  binary)
    printf 'bad \377\376 utf8\n'
    printf 'nul\000byte\n'
    echo '{"status":"success","output":"binary"}'
    ;;
  keep-running)
    echo "$result"
    idle 3600
    ;;
  late-result)
    idle "${JOB_SECONDS:-3}"
    echo "$result"
    ;;
  lines)
    seq 1 "${JOB_LINES:-1000}" | sed 's/^/line /'
    echo "$result"
    ;;
  stderr) echo "$result" >&2 ;;
  paced)
    echo 'a line'
    printf 'half '
    idle 2
    echo 'written'
    idle 1
    echo "$result"
    ;;
  *)
    echo "unknown JOB_SCRIPT: $JOB_SCRIPT" >&2
    exit 2
    ;;
esac
