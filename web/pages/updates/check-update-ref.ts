// The handle through which the profile popup and the tray ask for an update check. It is filled
// while the updater is mounted; before that a call does nothing.

export interface CheckUpdateHandle {
  /** `manual` is true for a check the user asked for. */
  checkForAppUpdates(manual?: boolean): Promise<void>;
}

export const checkUpdateRef: { current: CheckUpdateHandle | null } = { current: null };

/** A check the user asked for. */
export function checkForUpdatesNow(): void {
  void checkUpdateRef.current?.checkForAppUpdates(true);
}
