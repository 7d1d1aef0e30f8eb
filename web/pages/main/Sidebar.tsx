// The navigation column of the main shell: the logo, the menu entries and the member's avatar.
import { useState } from "react";
import { useLocation } from "react-router-dom";
import { appPopups } from "../../core/popups/app-popups.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { logo } from "../../core/views/images.ts";
import { defaultAvatar } from "../shared/page-images.ts";
import { MenuItem } from "./MenuItem.tsx";
import { BetaBadge } from "./menu-icons.tsx";
import { menuItems } from "./menu-items.tsx";

export function Sidebar() {
  const { pathname } = useLocation();
  const member = useAppStore((state) => state.memberInfo?.memberInfo);
  const isProduction = window.config?.ENV === "PRODUCTION";
  return (
    <nav className="sidebar">
      <div className="sidebar__logo">
        <img src={logo} alt="logo" width={44} height={44} />
        {isProduction ? null : <BetaBadge />}
      </div>
      <div className="sidebar__menu">
        {menuItems.map((item) => (
          <MenuItem key={item.id} item={item} isActive={pathname === item.path} />
        ))}
      </div>
      {member ? <Avatar address={member.avatar} name={member.fullName} /> : null}
    </nav>
  );
}

function Avatar({ address, name }: { address: string; name: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  const source = address && failed !== address ? address : defaultAvatar;
  return (
    <button type="button" className="sidebar__avatar" onClick={() => appPopups.openProfilePopup()}>
      <img src={source} alt={name} width={40} height={40} onError={() => setFailed(address)} />
    </button>
  );
}
