// The paths of the page's screens, for the views that move between them.

export const LOGIN_PATH = "/login/qr";
export const TRAIN_AI_PATH = "/main/train-ai";
export const MANAGE_MODELS_PATH = "/main/manage-models";
