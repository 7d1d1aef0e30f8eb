// Time elapsed since `startTime`, refreshed every second.
import { useEffect, useState } from "react";
import { elapsedText } from "./job-view.ts";

export const COUNT_UP_TICK_MS = 1000;

export function CountUp({ startTime }: { startTime: string }) {
  const [text, setText] = useState("00:00:00");
  useEffect(() => {
    const start = new Date(startTime).getTime();
    const tick = () => setText(elapsedText(Date.now() - start));
    tick();
    const timer = setInterval(tick, COUNT_UP_TICK_MS);
    return () => clearInterval(timer);
  }, [startTime]);
  return <span className="count-up">{text}</span>;
}
