// The member's balance beside a wallet and the coin picture.
import { useAppStore } from "../../core/store/app-store.ts";
import { keluIcon } from "../../core/views/images.ts";
import { WalletIcon } from "../shared/icons.tsx";
import { formatBalance } from "../shared/number-format.ts";

export function BalanceCard() {
  const balance = useAppStore((state) => formatBalance(state.memberBalance, 2));
  return (
    <div className="balance-card">
      <span className="balance-card__wallet">
        <WalletIcon />
      </span>
      <strong className="balance-card__amount" data-testid="member-balance">
        {balance}
      </strong>
      <img className="balance-card__coin" src={keluIcon} alt="" />
    </div>
  );
}
