// The switch of the start-up registration. It shows its own copy of the registration, read when
// it mounts; a change shows only after the shell has made it.
import { useEffect, useState } from "react";
import { autostart } from "../../core/bridge/autostart.ts";
import { Switch } from "../shared/Switch.tsx";

export function AutostartSwitch() {
  const [enabled, setEnabled] = useState(false);

  useEffect(() => {
    let mounted = true;
    autostart.isEnabled().then(
      (answer) => {
        if (mounted) setEnabled(answer);
      },
      (error: unknown) => console.error("Error reading the start-up registration", error),
    );
    return () => {
      mounted = false;
    };
  }, []);

  const change = async () => {
    try {
      if (enabled) {
        await autostart.disable();
        setEnabled(false);
      } else {
        await autostart.enable();
        setEnabled(true);
      }
    } catch (error) {
      console.error("Error changing the start-up registration", error);
    }
  };

  return <Switch checked={enabled} onChange={() => void change()} />;
}
