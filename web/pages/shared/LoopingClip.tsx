// A muted clip playing in a loop while the page is in sight, paused while it is out of sight
// (still, where the web engine plays no media).
// The web engine's media player reads only http(s), blob and file addresses, not the program's
// own scheme, so the clip's bytes are fetched from the program and played from a blob address
// that lives as long as the clip is shown. Where the engine plays no media they are not fetched.
import { useEffect, useRef, useState, type MouseEventHandler, type RefObject } from "react";
import { usePageShown } from "./page-visibility.ts";

/** Whether `clip` is an element that plays; where the web engine has its media turned off, it is inert. */
function playsMedia(clip: HTMLVideoElement | null): clip is HTMLVideoElement {
  return clip !== null && typeof clip.pause === "function";
}

/**
 * A blob address holding the bytes at `path` for the element in `video`, while the component is mounted; none before
 * they arrive, nor for an element that plays no media.
 */
function useBlobAddress(path: string, video: RefObject<HTMLVideoElement | null>): string | undefined {
  const [address, setAddress] = useState<string>();
  useEffect(() => {
    if (!playsMedia(video.current)) return undefined;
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
  }, [path, video]);
  return address;
}

export interface LoopingClipProps {
  src: string;
  className?: string;
  onClick?: MouseEventHandler<HTMLVideoElement>;
}

export function LoopingClip({ src, className, onClick }: LoopingClipProps) {
  const video = useRef<HTMLVideoElement>(null);
  const address = useBlobAddress(src, video);
  const shown = usePageShown();
  const wasHidden = useRef(false);
  useEffect(() => {
    const clip = video.current;
    if (!playsMedia(clip)) return;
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
