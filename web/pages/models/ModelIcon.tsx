// A model's picture; a missing or broken address shows an empty tile.
import { useState } from "react";

export function ModelIcon({ src, size }: { src: string | undefined; size: number }) {
  const [failed, setFailed] = useState<string | null>(null);
  const shown = typeof src === "string" && src !== "" && failed !== src;
  return shown ? (
    <img className="model-icon" src={src} alt="" width={size} height={size} onError={() => setFailed(src)} />
  ) : (
    <span className="model-icon model-icon--empty" style={{ width: size, height: size }} />
  );
}
