// One row of the profile popup: a 24 px icon, the label and an optional element at the right;
// clickable only when it has an action.
import type { ReactNode } from "react";

export interface MenuItemProps {
  label: string;
  icon: ReactNode;
  onClick?: () => void;
  rightItem?: ReactNode;
}

export function MenuItem({ label, icon, onClick, rightItem }: MenuItemProps) {
  const content = (
    <>
      <span className="profile-item__icon">{icon}</span>
      <span className="profile-item__label">{label}</span>
      {rightItem === undefined ? null : <span className="profile-item__right">{rightItem}</span>}
    </>
  );
  if (onClick === undefined) return <div className="profile-item">{content}</div>;
  return (
    <div
      className="profile-item profile-item--action"
      role="button"
      tabIndex={0}
      onClick={onClick}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") onClick();
      }}
    >
      {content}
    </div>
  );
}
