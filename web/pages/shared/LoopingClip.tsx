// A muted clip playing in a loop while the page is in sight, paused while it is out of sight
// (still, where the web engine plays no media).
// The web engine's media player reads only http(s), blob and file addresses, not the program's
// own scheme, so the clip's bytes are fetched from the program and played from a blob address
// that lives as long as the clip is shown.
import { useEffect, useRef, useState, type MouseEventHandler } from "react";
import { usePageShown } from "./page-visibility.ts";

/** A blob address holding the bytes at `path`, while the component is mounted; none before they arrive. */
function useBlobAddress(path: string): string | undefined {
  const [address, setAddress] = useState<string>();
  useEffect(() => {
    let made: string | undefined;
    let mounted = true;
    fetch(path)
      .then((response) => (response.ok ? response.blob() : Promise.reject(new Error(String(response.status)))))
      .then((bytes) => {
        if (!mounted) return;
        made = URL.createObjectURL(bytes);
        setAddress(made);
      })
      .catch(() => {
        // The clip stays empty; the page around it is whole.
      });
    return () => {
      mounted = false;
      if (made !== undefined) URL.revokeObjectURL(made);
    };
  }, [path]);
  return address;
}

export interface LoopingClipProps {
  src: string;
  className?: string;
  onClick?: MouseEventHandler<HTMLVideoElement>;
}

export function LoopingClip({ src, className, onClick }: LoopingClipProps) {
  const address = useBlobAddress(src);
  const shown = usePageShown();
  const video = useRef<HTMLVideoElement>(null);
  const wasHidden = useRef(false);
  useEffect(() => {
    const clip = video.current;
    // Where the web engine has its media turned off, the clip's element is inert.
    if (clip === null || typeof clip.pause !== "function") return;
    if (!shown) clip.pause();
    // It plays by itself when it first shows; after a pause it is started again, without
    // depending on play() answering a promise.
    else if (wasHidden.current) void Promise.resolve(clip.play()).catch(() => {});
    wasHidden.current = !shown;
  }, [shown]);
  return (
    <video
      ref={video}
      className={className}
      src={address}
      data-clip={src}
      autoPlay={shown}
      muted
      loop
      playsInline
      onClick={onClick}
    />
  );
}
