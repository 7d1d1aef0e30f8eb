// Shared pictures of the embedded assets.

/** The product logo (splash page and sidebar). */
export const logo = "/assets/logo-CeiEm7QE.png";

/** The coin shown beside balances and rewards. */
export const keluIcon = "/assets/kelu-D7ws9nUi.png";

export const splashBackground = "/assets/images/background/background-splash.png";
