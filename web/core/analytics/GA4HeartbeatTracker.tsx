// Tells the analytics service every 28 s that the page is in use, on every screen.
import { useEffect } from "react";
import { analytics } from "./analytics.ts";

export const HEARTBEAT_INTERVAL_MS = 28_000;

export function GA4HeartbeatTracker() {
  useEffect(() => {
    const timer = setInterval(() => {
      analytics.sendEvent({ action: "Heartbeat", category: "User Engagement", label: "User is still active" });
      console.log("Sent heartbeat event");
    }, HEARTBEAT_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);
  return null;
}
