// The root error boundary: a failure while building the view is reported once and replaced by
// the fallback, whose reset starts the application anew. The fallback stays until the relaunch
// ends this page, so the failing view is not built (and reported) a second time.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { shellProcess } from "../bridge/shell-services.ts";
import { reportRenderFailure } from "../crash-report/crash-reporting.ts";
import { ErrorFallback } from "./ErrorFallback.tsx";

interface State {
  failure: { error: unknown } | null;
}

export class RootErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failure: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failure: { error } };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    reportRenderFailure(error, info.componentStack ?? "");
  }

  private readonly reset = (): void => {
    shellProcess.relaunch().catch((error: unknown) => console.error("error", error));
  };

  override render(): ReactNode {
    const { failure } = this.state;
    return failure === null ? (
      this.props.children
    ) : (
      <ErrorFallback error={failure.error} resetErrorBoundary={this.reset} />
    );
  }
}
