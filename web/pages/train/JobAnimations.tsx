// A success tick and an error mark, each drawn once.

function AnimationMark({ label, colour, mark }: { label: string; colour: string; mark: string }) {
  return (
    <svg className="job-animation" width="40" height="40" viewBox="0 0 40 40" role="img" aria-label={label}>
      <g fill="none" stroke={colour} strokeWidth="2.5" strokeLinecap="round" strokeLinejoin="round">
        <circle className="job-animation__ring" cx="20" cy="20" r="17" />
        <path className="job-animation__mark" d={mark} />
      </g>
    </svg>
  );
}

export function AnimationSuccess() {
  return <AnimationMark label="success" colour="#34fdad" mark="M12 20.5l5.5 5.5L28 15" />;
}

export function AnimationError() {
  return <AnimationMark label="error" colour="#ff4d4f" mark="M14 14l12 12M26 14L14 26" />;
}
