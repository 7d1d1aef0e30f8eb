// One entry of the sidebar: its icon and, below it, its label; a click opens its path.
import { useNavigate } from "react-router-dom";
import type { MenuEntry } from "./menu-items.tsx";

export interface MenuItemProps {
  item: MenuEntry;
  isActive: boolean;
  showLabel?: boolean;
}

export function MenuItem({ item, isActive, showLabel = true }: MenuItemProps) {
  const navigate = useNavigate();
  const Icon = item.icon;
  return (
    <button
      type="button"
      id={item.id}
      className={isActive ? "menu-item menu-item--active" : "menu-item"}
      aria-current={isActive ? "page" : undefined}
      onClick={() => void navigate(item.path)}
    >
      <span className="menu-item__icon">
        <Icon />
      </span>
      {showLabel ? <span className="menu-item__label">{item.label}</span> : null}
    </button>
  );
}
