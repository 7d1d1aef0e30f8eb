// The call-out shown while the member has no active node: it leads to the node shop.
import { unlock222Image } from "../shared/page-images.ts";
import { openNodeShop } from "./node-shop.ts";

export function JoinNowButton() {
  return (
    <div className="join-now">
      <img className="join-now__picture" src={unlock222Image} alt="" />
      <p className="join-now__text">
        Earn up to <span className="join-now__highlight">25%</span> USDT commission
      </p>
      <div className="join-now__action">
        <span className="join-now__ring" />
        <span className="join-now__ring join-now__ring--second" />
        <span className="join-now__ring join-now__ring--third" />
        <button type="button" className="join-now__button" onClick={openNodeShop}>
          Join now
        </button>
      </div>
    </div>
  );
}
