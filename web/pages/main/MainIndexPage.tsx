// The index of "/main": the training dashboard.
import { Navigate } from "react-router-dom";
import { TRAIN_AI_PATH } from "../shared/route-paths.ts";

export function MainIndexPage() {
  return <Navigate to={TRAIN_AI_PATH} replace />;
}
