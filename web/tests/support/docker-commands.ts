// A stand-in for the native Docker commands of the work loop and the job consumer, answering and
// pushing page lines the way the native side does. A job's container behaves by its environment:
// "RESULT=file" (the default) prints a result line naming "/out/result.png", "RESULT=inline" an
// inline output, "RESULT=none" ends without a result line.
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import { offerBytes, type CommandHandler } from "./bridge-shim.ts";
import { deferred } from "./deferred.ts";

export const RESULT_BYTES = [137, 80, 78, 71, 13, 10, 26, 10, 0, 255];

const push = (line: unknown) => window.handleDockerLogs?.(line);

export class DockerCommands {
  /** Whether the engine answers its ping. */
  running = true;
  images: ImageSummary[] = [];
  /** Names of the containers that exist now. */
  readonly containers = new Set<string>();
  /** Holds every run until `releaseRuns` while set. */
  private gate: ReturnType<typeof deferred<void>> | undefined;

  holdRuns(): void {
    this.gate = deferred();
  }

  releaseRuns(): void {
    this.gate?.resolve();
    this.gate = undefined;
  }

  handlers(): Record<string, CommandHandler> {
    return {
      docker_ping: () => {
        if (!this.running) throw "Docker is not running: connection refused";
        return null;
      },
      docker_config_and_start: async () => {
        // The native side's lines reach the page after the call has left it.
        await new Promise((resolve) => setTimeout(resolve, 0));
        push("[Docker] Configuring and starting Docker...");
        push(`[Docker] Docker is running: ${this.running}`);
        return null;
      },
      docker_get_list_images: () => this.images,
      docker_remove_all_zorvane_containers: () => {
        for (const name of [...this.containers]) if (name.startsWith("zorvane-")) this.containers.delete(name);
        return null;
      },
      docker_run_container: (args) => this.run(args),
      docker_download_from_container: (args) => {
        if (!this.containers.has(String(args.container))) throw "Docker error: No such container";
        if (args.path !== "/out/result.png") throw "Docker error: Could not find the file in container";
        // The bytes under a name that the page takes them by, as it takes the native ones.
        return { stream: offerBytes(RESULT_BYTES), size: RESULT_BYTES.length };
      },
      docker_remove_container: (args) => {
        const name = String(args.container);
        if (!this.containers.delete(name)) {
          const text = `Failed to remove container ${name}: No such container: ${name}`;
          push(text);
          throw text;
        }
        return null;
      },
    };
  }

  private async run(args: Record<string, unknown>): Promise<string> {
    const name = String(args.name);
    const env = (args.env as string[] | null) ?? [];
    for (const step of ["Creating", "Starting", "Attaching to"]) {
      push({ status: "initializing", message: `${step} container ${name}` });
    }
    this.containers.add(name);
    push("Starting container monitoring task");
    await this.gate?.promise;
    push({ status: "running", message: "Detecting objects", progress: 50 });
    const result = env.find((entry) => entry.startsWith("RESULT="))?.slice("RESULT=".length) ?? "file";
    if (result === "none") {
      push("No more log output available from container");
      push("Exiting monitoring loop. Output JSON empty: true");
      throw "No output found, did Docker run successfully?";
    }
    push("SUCCESS pattern detected in output, returning result");
    return result === "inline"
      ? JSON.stringify({ status: "success", output: { boxes: [[1, 2, 3, 4]] } })
      : JSON.stringify({ status: "success", output_path: "/out/result.png" });
  }
}
