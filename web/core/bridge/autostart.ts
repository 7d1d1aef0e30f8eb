// The shell's start-with-the-system service (the operating system keeps the registration).
import { invoke } from "./ipc.ts";

export const autostart = {
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
  enable: () => invoke<null>("plugin:autostart|enable"),
  disable: () => invoke<null>("plugin:autostart|disable"),
};
