// Pictures and clips of the embedded assets that the pages show.

export const defaultAvatar = "/assets/default-avatar-CcgEy0_5.png";
export const cloudNodeImage = "/assets/cloud-node-DJUtR9HL.png";
export const unlock222Image = "/assets/unlock-222-DfGKxCqo.png";
export const jobIllustration = "/assets/job-illustration-BsXIAyy0.png";
export const gpuIcon = "/assets/gpu-CoYJePnX.svg";
export const radarIcon = "/assets/train_radar-BjIRRlZY.png";
export const scanIcon = "/assets/scan-DfrFe2xN.png";

export const trainPageBackground = "/assets/images/background/background-train-page.png";
export const trainStatusBackground = "/assets/images/background/background-train-status.png";
export const cloudTrainingBackground = "/assets/images/background/background-cloud-training.png";
export const emptyStateBackground = "/assets/images/background/background-empty-state.png";

export const trainingVideo = "/assets/videos/training.webm";
export const getMoreNodeVideo = "/assets/videos/get-more-node.mp4";

/** The large warning picture of the questions and notices. */
export const warningImage = "/assets/images/warning.svg";
export const manageModelBackground = "/assets/images/background/background-manage-model.png";
export const tourPopupBackground = "/assets/images/background/background-tour-popup.png";
export const modelsIllustration = "/assets/images/models.png";
