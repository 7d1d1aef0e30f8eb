// The profile popup: the member, the balance, the language, update, start-up and logout entries,
// the social links and the device identifier. Opened through `appPopups.openProfilePopup`. The
// version and the social links are read once, when the popup mounts with the main shell; the
// start-up switch reads the registration each time the popup opens.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { shellApp, shellOpener } from "../../core/bridge/shell-services.ts";
import { appPopups, profilePopupRef, type OpenClosePopup } from "../../core/popups/app-popups.ts";
import { confirmLogout, logout } from "../../core/session/logout.ts";
import type { AppConfig } from "../../core/http/backend-records.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { keluIcon } from "../../core/views/images.ts";
import { AutostartSwitch } from "../settings/AutostartSwitch.tsx";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import { formatBalance } from "../shared/number-format.ts";
import { defaultAvatar } from "../shared/page-images.ts";
import { checkForUpdatesNow } from "../updates/check-update-ref.ts";
import { shownLanguageName } from "./language-name.ts";
import { MenuItem } from "./MenuItem.tsx";
import {
  AccountIcon,
  FacebookIcon,
  GlobeIcon,
  InfoIcon,
  LogoutIcon,
  PowerIcon,
  RefreshIcon,
  TelegramIcon,
  XIcon,
  YouTubeIcon,
} from "./profile-icons.tsx";
import "./profile.css";

export function ProfilePopup() {
  const { t } = useTranslation();
  const [isOpen, setIsOpen] = useState(false);
  const version = useAppVersion();
  const [information] = useState(() => useAppStore.getState().appConfig?.information);

  useEffect(() => {
    const handle: OpenClosePopup = { open: () => setIsOpen(true), close: () => setIsOpen(false) };
    profilePopupRef.current = handle;
    return () => {
      if (profilePopupRef.current === handle) profilePopupRef.current = null;
    };
  }, []);

  const close = useCallback(() => setIsOpen(false), []);

  if (!isOpen) return null;
  return (
    <DialogFrame className="popup-panel profile-popup" title={t("profile.label.settings")} onClose={close}>
      <ProfilePanel close={close} version={version} information={information} />
    </DialogFrame>
  );
}

interface ProfilePanelProps {
  close(): void;
  version: string;
  information: SocialAddresses | undefined;
}

function ProfilePanel({ close, version, information }: ProfilePanelProps) {
  const { t, i18n } = useTranslation();
  const member = useAppStore((state) => state.memberInfo?.memberInfo);
  const balance = useAppStore((state) => formatBalance(state.memberBalance, 2));
  const deviceId = useAppStore((state) => state.deviceInfo?.identifierForVendor);

  const openLanguages = () => {
    close();
    appPopups.openLanguagePopup();
  };
  const checkForUpdate = () => {
    close();
    checkForUpdatesNow();
  };
  const startLogout = async () => {
    if (await confirmLogout()) await logout();
  };

  return (
    <>
      {member ? (
        <MemberBlock avatar={member.avatar} fullName={member.fullName} contact={member.email || member.phone} />
      ) : null}
      <div className="profile-popup__balance">
        <span className="profile-popup__muted">{t("profile.label.my_current_balance")}</span>
        <span className="profile-popup__amount">
          <span data-testid="profile-balance">{balance}</span>
          <img src={keluIcon} alt="" width={20} height={20} />
        </span>
      </div>
      <div className="profile-popup__group">
        <MenuItem label={t("profile.label.my_account")} icon={<AccountIcon />} />
        <MenuItem
          label={t("language")}
          icon={<GlobeIcon />}
          onClick={openLanguages}
          rightItem={<span className="profile-popup__muted">{shownLanguageName(i18n.language)}</span>}
        />
      </div>
      <div className="profile-popup__group">
        <MenuItem label={t("profile.label.version_number", { version })} icon={<InfoIcon />} />
        <MenuItem label={t("profile.label.check_for_update")} icon={<RefreshIcon />} onClick={checkForUpdate} />
        <MenuItem
          label={t("settings.label.automatic_start_on_system_startup")}
          icon={<PowerIcon />}
          rightItem={<AutostartSwitch />}
        />
        <MenuItem label={t("profile.label.logout")} icon={<LogoutIcon />} onClick={() => void startLogout()} />
      </div>
      <SocialLinks information={information} />
      <p className="profile-popup__device">{deviceId}</p>
    </>
  );
}

/** The application's version text, read once. */
function useAppVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    let mounted = true;
    shellApp.version().then(
      (answer) => {
        if (mounted) setVersion(answer);
      },
      (error: unknown) => console.error("Error reading the version", error),
    );
    return () => {
      mounted = false;
    };
  }, []);
  return version;
}

function MemberBlock({ avatar, fullName, contact }: { avatar: string; fullName: string; contact: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  const source = avatar && failed !== avatar ? avatar : defaultAvatar;
  return (
    <div className="profile-popup__member">
      <img
        className="profile-popup__avatar"
        src={source}
        alt={fullName}
        width={40}
        height={40}
        onError={() => setFailed(avatar)}
      />
      <div className="profile-popup__member-text">
        <span className="profile-popup__name">{fullName}</span>
        <span className="profile-popup__muted">{contact}</span>
      </div>
    </div>
  );
}

type SocialAddresses = AppConfig["information"];

function SocialLinks({ information }: { information: SocialAddresses | undefined }) {
  const { t } = useTranslation();
  const links = [
    { name: "Facebook", url: information?.facebook, icon: <FacebookIcon /> },
    { name: "X", url: information?.x, icon: <XIcon /> },
    { name: "YouTube", url: information?.youtube, icon: <YouTubeIcon /> },
    { name: "Telegram", url: information?.telegramGlobalChannel, icon: <TelegramIcon /> },
  ];
  const open = (url: string | undefined) => {
    if (url) shellOpener.openUrl(url).catch((error: unknown) => console.error("Error opening a link", error));
  };
  return (
    <div className="profile-popup__social">
      <span className="profile-popup__muted">{t("profile.label.follow_us")}</span>
      <div className="profile-popup__social-buttons">
        {links.map((link) => (
          <button
            key={link.name}
            type="button"
            className="profile-popup__social-button"
            aria-label={link.name}
            onClick={() => open(link.url)}
          >
            {link.icon}
          </button>
        ))}
      </div>
    </div>
  );
}
