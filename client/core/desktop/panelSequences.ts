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
}

/** Distance from the window's top-left corner to the card's. */
export const CARD_INSET = 12;

export function createPanelSequences(parts: PanelSequenceParts): PanelSequences {
  const report = parts.report ?? ((error: unknown) => console.error(error));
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
      parts
        .animateCard('closed', true)
        .then(() => parts.animateCard('open'))
        .catch(report);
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
        await parts.animateCard('closed');
      } catch (error) {
        report(error);
      }
      if (opening !== openings) return;
      setPanelVisible(false);
      await parts.bridge.hidePanel().catch(report);
    },

    async toggleExpanded() {
      const target = !expanded;
      await parts.animateCard('resizing');
      try {
        await parts.bridge.setPanelExpanded(target);
        expanded = target;
        parts.setExpanded(target);
      } catch (error) {
        // The host kept the old size: show the card again as it was.
        report(error);
      }
      await parts.animateCard('open');
    },
  };
}
