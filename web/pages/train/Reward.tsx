// "+" (or the card's own sign, "+ " on a waiting job) and an amount in balance form beside the
// coin picture.
import { keluIcon } from "../../core/views/images.ts";
import { formatBalance } from "../shared/number-format.ts";

export function Reward({ amount, decimals = 2, sign = "+" }: { amount: number; decimals?: number; sign?: string }) {
  return (
    <span className="reward">
      <img className="coin" src={keluIcon} alt="" />
      <span>
        {sign}
        {formatBalance(amount, decimals)}
      </span>
    </span>
  );
}
