// A success tick and an error mark, each drawn once.

export function AnimationSuccess() {
  return (
    <svg className="job-animation" width="40" height="40" viewBox="0 0 40 40" role="img" aria-label="success">
      <circle className="job-animation__ring" cx="20" cy="20" r="17" fill="none" stroke="#34fdad" strokeWidth="2.5" />
      <path
        className="job-animation__mark"
        d="M12 20.5l5.5 5.5L28 15"
        fill="none"
        stroke="#34fdad"
        strokeWidth="2.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function AnimationError() {
  return (
    <svg className="job-animation" width="40" height="40" viewBox="0 0 40 40" role="img" aria-label="error">
      <circle className="job-animation__ring" cx="20" cy="20" r="17" fill="none" stroke="#ff4d4f" strokeWidth="2.5" />
      <path
        className="job-animation__mark"
        d="M14 14l12 12M26 14L14 26"
        fill="none"
        stroke="#ff4d4f"
        strokeWidth="2.5"
        strokeLinecap="round"
      />
    </svg>
  );
}
