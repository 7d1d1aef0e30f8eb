// The line pictures of the profile popup's rows and social buttons.
import { LineIcon } from "../shared/icons.tsx";

export function AccountIcon() {
  return (
    <LineIcon size={24}>
      <circle cx="12" cy="8" r="4" />
      <path d="M4 20c1.5-4 4.5-6 8-6s6.5 2 8 6" />
    </LineIcon>
  );
}

export function GlobeIcon() {
  return (
    <LineIcon size={24}>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.5 3.5 5.5 3.5 9s-1 6.5-3.5 9c-2.5-2.5-3.5-5.5-3.5-9s1-6.5 3.5-9z" />
    </LineIcon>
  );
}

export function InfoIcon() {
  return (
    <LineIcon size={24}>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 11v5M12 8v.01" />
    </LineIcon>
  );
}

export function RefreshIcon() {
  return (
    <LineIcon size={24}>
      <path d="M20 12a8 8 0 1 1-2.3-5.6" />
      <path d="M20 4v4h-4" />
    </LineIcon>
  );
}

export function PowerIcon() {
  return (
    <LineIcon size={24}>
      <path d="M12 3v8" />
      <path d="M6.3 6.3a8 8 0 1 0 11.4 0" />
    </LineIcon>
  );
}

export function LogoutIcon() {
  return (
    <LineIcon size={24}>
      <path d="M15 4h3a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-3" />
      <path d="M10 8l-4 4 4 4M6 12h10" />
    </LineIcon>
  );
}

export function FacebookIcon() {
  return (
    <LineIcon size={20}>
      <path d="M14 8h2V4h-2.5A3.5 3.5 0 0 0 10 7.5V10H8v4h2v6h4v-6h2l.5-4H14V8.5a.5.5 0 0 1 .5-.5z" />
    </LineIcon>
  );
}

export function XIcon() {
  return (
    <LineIcon size={20}>
      <path d="M5 4l14 16M19 4L5 20" />
    </LineIcon>
  );
}

export function YouTubeIcon() {
  return (
    <LineIcon size={20}>
      <rect x="3" y="6" width="18" height="12" rx="4" />
      <path d="M10.5 9.5v5l4-2.5-4-2.5z" />
    </LineIcon>
  );
}

export function TelegramIcon() {
  return (
    <LineIcon size={20}>
      <path d="M21 4L3 11l6 2 2 6 3-4 4 3 3-14z" />
      <path d="M9 13l9-7" />
    </LineIcon>
  );
}
