// The local time's distance from UTC, as the backend wants it.

/** The offset from UTC at `moment` in milliseconds, positive east of UTC. */
export function offsetMilliseconds(moment: Date): number {
  return (0 - moment.getTimezoneOffset()) * 60_000;
}

/** Hours and minutes of the offset at `moment`, two digits each, without sign ("05:30"). */
export function formatOffset(moment: Date): string {
  const minutes = Math.abs(moment.getTimezoneOffset());
  const two = (value: number) => String(value).padStart(2, "0");
  return `${two(Math.floor(minutes / 60))}:${two(minutes % 60)}`;
}

/** Hours and minutes of the current offset from UTC, without sign. */
export function getTimezoneOffset(): string {
  return formatOffset(new Date());
}

/** The IANA name of the computer's time zone. */
export function timeZoneName(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}
