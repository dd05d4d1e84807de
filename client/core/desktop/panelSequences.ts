import type { DesktopBridge } from './desktopBridge';
import { setPanelVisible } from './panelVisible';

// What the panel card does when the host opens or closes the panel and when
// the user toggles the expanded size, apart from how the card is drawn: the
// view passes in its animation and its state setters.

export type CardState = 'closed' | 'open' | 'resizing';

export interface PanelSequenceParts {
  readonly bridge: Pick<DesktopBridge, 'hidePanel' | 'dockBubble' | 'setPanelExpanded'>;
  /** Animates the card into `state`; `instant` jumps there. Resolves when the card is there. */
  animateCard(state: CardState, instant?: boolean): Promise<void>;
  /** The point, in card coordinates, the card grows from and shrinks into. */
  setOrigin(x: number, y: number): void;
  setDockedBubbleOpen(open: boolean): void;
  setExpanded(expanded: boolean): void;
  /** Runs `task` after the next two display frames. */
  afterTwoFrames(task: () => void): void;
  report?(error: unknown): void;
}

export interface PanelSequences {
  open(origin: { originX: number; originY: number }): void;
  close(): Promise<void>;
  toggleExpanded(): Promise<void>;
  /** Takes the host's expanded flag, read when the page loads. */
  adoptExpanded(expanded: boolean): void;
}

/** Distance from the window's top-left corner to the card's. */
export const CARD_INSET = 12;

/**
 * Wraps the card's animation so that starting a new one settles the one it
 * replaces: the animation library leaves a stopped animation's promise
 * pending, and a sequence waiting on it would wait forever.
 */
export function settleOnReplace(animate: PanelSequenceParts['animateCard']): PanelSequenceParts['animateCard'] {
  let settleCurrent: (() => void) | null = null;
  return (state, instant) => {
    settleCurrent?.();
    let settle = () => {};
    const replaced = new Promise<void>((resolve) => (settle = resolve));
    settleCurrent = settle;
    return Promise.race([animate(state, instant), replaced]).finally(() => {
      if (settleCurrent === settle) settleCurrent = null;
    });
  };
}

export function createPanelSequences(parts: PanelSequenceParts): PanelSequences {
  const report = parts.report ?? ((error: unknown) => console.error(error));
  const animateCard = settleOnReplace(parts.animateCard);
  let closing = false;
  let expanded = false;
  // Counts openings, so a close that finishes after the next opening leaves
  // that opening alone.
  let openings = 0;

  return {
    open({ originX, originY }) {
      openings += 1;
      closing = false;
      setPanelVisible(true);
      parts.setOrigin(originX - CARD_INSET, originY - CARD_INSET);
      parts.setDockedBubbleOpen(true);
      // Both start now, so a close right after this opening replaces the
      // opening animation rather than being replaced by it.
      animateCard('closed', true).catch(report);
      animateCard('open').catch(report);
      parts.afterTwoFrames(() => {
        parts.bridge.dockBubble().catch(report);
      });
    },

    async close() {
      if (closing) return;
      closing = true;
      const opening = openings;
      parts.setDockedBubbleOpen(false);
      try {
        await animateCard('closed');
      } catch (error) {
        report(error);
      }
      if (opening !== openings) return;
      setPanelVisible(false);
      await parts.bridge.hidePanel().catch(report);
    },

    async toggleExpanded() {
      if (closing) return;
      const target = !expanded;
      await animateCard('resizing');
      try {
        await parts.bridge.setPanelExpanded(target);
        expanded = target;
        parts.setExpanded(target);
      } catch (error) {
        // The host kept the old size: show the card again as it was.
        report(error);
      }
      // A close that came in meanwhile owns the card now.
      if (closing) return;
      await animateCard('open');
    },

    adoptExpanded(value) {
      expanded = value;
      parts.setExpanded(value);
    },
  };
}
