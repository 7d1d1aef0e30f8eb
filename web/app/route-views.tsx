// The route views, read from their part of the bundle on first use. Until it has arrived a view
// waits (its boundary shows the splash page); from then on every view renders at once.
import { lazy, type ComponentType } from "react";

type PageViews = typeof import("./page-views.tsx");
type ViewName = keyof PageViews;

let views: PageViews | undefined;
let loading: Promise<PageViews> | undefined;

/** Starts reading the route views, once; resolves when they are there. */
export function loadRouteViews(): Promise<PageViews> {
  loading ??= import("./page-views.tsx").then((module) => (views = module));
  return loading;
}

function routeView(name: ViewName): ComponentType {
  const Waiting = lazy(async () => ({ default: (await loadRouteViews())[name] }));
  return function RouteView() {
    const View = views?.[name] ?? Waiting;
    return <View />;
  };
}

export const LoginPage = routeView("LoginPage");
export const MainShell = routeView("MainShell");
export const MainIndexPage = routeView("MainIndexPage");
export const ModelManagerPage = routeView("ModelManagerPage");
export const SettingsPage = routeView("SettingsPage");
export const TrainAIPage = routeView("TrainAIPage");
