import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { postForData } from "../../core/http/start-up-calls.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { CloudNodes } from "../../pages/nodes/CloudNodes.tsx";
import { fetchMemberBalance } from "../../pages/nodes/earning-queries.ts";
import { RewardHistoryModal } from "../../pages/nodes/RewardHistoryModal.tsx";
import { Localnet } from "../support/localnet.ts";
import { preparePage } from "../support/page-fixture.ts";
import { renderView, unmountViews } from "../support/render-view.tsx";

let net: Localnet;
beforeAll(async () => {
  net = await Localnet.start();
});
afterAll(() => net?.stop());
beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  await preparePage({ config: net.envConfig, signingKey: net.signingKey });
  useAppStore.setState({ accessToken: await net.memberToken(), device: "device-1" });
  await net.control("POST", "faults", { clear: true });
  return () => {
    unmountViews();
    vi.restoreAllMocks();
  };
});

/** Runs one polled order to completion through the page's request client. */
async function completeJob(reward: number): Promise<void> {
  const { order } = await net.control<{ order: { id: string } }>("POST", "poll-orders", { order: { reward } });
  await postForData("/api/v3/ai/start-job", { auto: true });
  await postForData("/api/v3/ai/complete-job", { id: order.id, payload: { label: "cat" } });
}

describe("the member's earnings against the stand-in network", () => {
  it("the balance request stores the balance; a failed one leaves it as it was", async () => {
    await completeJob(1.75);
    const { balance } = await net
      .control<{ member: { balance: number } }>("GET", "state")
      .then((state) => state.member);
    await fetchMemberBalance();
    expect(useAppStore.getState().memberBalance).toBe(balance);

    await net.control("POST", "faults", { endpoint: "/v2/api/member/balance", status: 503, times: 1 });
    await expect(fetchMemberBalance()).rejects.toMatchObject({ response: { status: 503 } });
    expect(useAppStore.getState().memberBalance).toBe(balance);
  });

  it("the node panel lists the member's verified node", async () => {
    const view = await renderView(<CloudNodes />);
    await vi.waitFor(() => expect(view.text()).toContain("My Nodes (1)"));
    expect(view.container.querySelector(".cloud-node")!.textContent).toContain("#1001");
    expect(view.container.querySelector(".cloud-node__reward")!.textContent).toBe("0.0/1.0K");
  });

  it("a failed node request shows the call-out and no error text", async () => {
    await net.control("POST", "faults", { endpoint: "/api/v5/ql-node/history", status: 500 });
    const view = await renderView(<CloudNodes />);
    await vi.waitFor(() => expect(view.container.querySelector(".join-now")).not.toBeNull());
    expect(view.text()).not.toContain("Internal Server Error");
  });

  it("the history dialog asks only while open and shows the completed jobs", async () => {
    await completeJob(0.5);
    const since = await net.mark();
    const closed = await renderView(<RewardHistoryModal isOpen={false} onClose={() => {}} />);
    expect(closed.text()).toBe("");
    const view = await renderView(<RewardHistoryModal isOpen onClose={() => {}} />);
    await vi.waitFor(() => expect(view.container.querySelectorAll("tbody tr").length).toBeGreaterThan(0));
    const asked = (await net.records(since, "backend")).filter(
      (entry) => entry.path === "/api/v5/history/training" && entry.method === "POST",
    );
    expect(asked.map((entry) => [entry.method, entry.verdict.accepted])).toEqual([["POST", true]]);
    expect(JSON.parse(asked[0]!.body!)).toMatchObject({ type: "ALL" });
    expect(view.container.querySelector("tbody tr")!.textContent).toContain("+0.50000");
  });
});
