// The cross of the close buttons of popups and modals.

export function CloseIcon() {
  return (
    <svg width="25" height="25" viewBox="0 0 25 25" fill="none" aria-hidden="true">
      <path d="M7 7L18 18M18 7L7 18" stroke="#ffffff" strokeOpacity="0.64" strokeWidth="1.5" strokeLinecap="round" />
    </svg>
  );
}
