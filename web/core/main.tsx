import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { invoke } from "./bridge";

// Until the page of the application lands: start as it will (configuration first), then show
// the window, focus it 100 ms later and tell what happened.

function Start({ visibilityBeforeShow }: { visibilityBeforeShow: DocumentVisibilityState }) {
  const [status, setStatus] = useState("starting");

  useEffect(() => {
    let timer: number | undefined;
    invoke("plugin:window|show")
      .then(() => {
        setStatus("shown");
        timer = window.setTimeout(() => {
          invoke("plugin:window|set_focus").catch(() => undefined);
        }, 100);
      })
      .catch((error: unknown) => setStatus(`failed to show the window: ${String(error)}`));
    return () => window.clearTimeout(timer);
  }, []);

  return (
    <main
      id="start"
      data-status={status}
      data-visibility-before-show={visibilityBeforeShow}
      style={{ color: "#fff", fontFamily: "sans-serif", padding: 24 }}
    >
      <h1 style={{ color: "#009874" }}>Kelu AI</h1>
      <p>{status}</p>
    </main>
  );
}

async function start() {
  const visibilityBeforeShow = document.visibilityState;
  await invoke("load_env_config");
  const root = document.getElementById("root");
  if (root === null) throw new Error("the page shell has no #root element");
  createRoot(root).render(
    <StrictMode>
      <Start visibilityBeforeShow={visibilityBeforeShow} />
    </StrictMode>,
  );
}

void start();
