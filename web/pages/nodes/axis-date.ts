// The chart's day-and-month labels: "14/12", "14-12", "14.12" or "14 12".

const SEPARATOR = /[-/. ]/;

/** Whether the label names today's day and month. A label without a separator never does. */
export function isTodayLabel(label: string, now: Date): boolean {
  const [day, month] = label.split(SEPARATOR);
  if (month === undefined) return false;
  return Number(day) === now.getDate() && Number(month) === now.getMonth() + 1;
}
