import { createResizePump, type GripEdge } from './resizePump';

// Gesture traces against a host whose answers the test releases one by one.

type Step =
  | ['down', GripEdge, number?]
  | ['move', number, number]
  | ['answer'] // the host answers the call in flight
  | ['up'];

type Sent = [width: number, height: number, fromLeft: boolean, fromTop: boolean, done: boolean];

const START = { width: 448, height: 796 };

async function play(steps: Step[]) {
  const sent: Sent[] = [];
  const answers: (() => void)[] = [];
  let inFlight = 0;
  let overlapped = false;
  const pump = createResizePump((...call) => {
    sent.push(call);
    inFlight += 1;
    if (inFlight > 1) overlapped = true;
    return new Promise<void>((resolve) =>
      answers.push(() => {
        inFlight -= 1;
        resolve();
      }),
    );
  });
  let released: Promise<void> | undefined;
  for (const step of steps) {
    if (step[0] === 'down') pump.press(step[1], step[2] ?? 0, 1000, 500, START);
    else if (step[0] === 'move') pump.move(step[1], step[2]);
    else if (step[0] === 'up') released = pump.release();
    else answers.shift()?.();
    await new Promise((r) => setTimeout(r));
  }
  // Whatever is still waiting is answered, as the host would.
  while (answers.length > 0) {
    answers.shift()?.();
    await new Promise((r) => setTimeout(r));
  }
  await released;
  return { sent, overlapped };
}

describe('resizing from a grip', () => {
  it.each<[string, Step[], Sent[]]>([
    [
      'fast moves on the bottom-right corner: only the newest size waits for the answer; on release the last goes out with done',
      [['down', 'se'], ['move', 1010, 505], ['move', 1020, 510], ['move', 1030, 520], ['answer'], ['move', 1040, 530], ['up']],
      [
        [458, 801, false, false, false],
        [478, 816, false, false, false],
        [488, 826, false, false, true],
      ],
    ],
    [
      'the left edge grows to the left and changes only the width',
      [['down', 'w'], ['move', 970, 560], ['answer'], ['up']],
      [
        [478, 796, true, false, false],
        [478, 796, true, false, true],
      ],
    ],
    [
      'the top-left corner grows up and left',
      [['down', 'nw'], ['move', 990, 480], ['up']],
      [
        [458, 816, true, true, false],
        [458, 816, true, true, true],
      ],
    ],
    [
      'the top edge shrinks downward',
      [['down', 'n'], ['move', 1000, 540], ['answer'], ['up']],
      [
        [448, 756, false, true, false],
        [448, 756, false, true, true],
      ],
    ],
    ['a press and release without movement', [['down', 'se'], ['up']], []],
    ['a right-button press', [['down', 'se', 2], ['move', 1050, 550], ['up']], []],
    ['moves without a press', [['move', 1050, 550], ['up']], []],
  ])('%s', async (_trace, steps, expected) => {
    const { sent, overlapped } = await play(steps);
    expect(sent).toEqual(expected);
    expect(overlapped).toBe(false);
  });

  it('sends the final size even when a call fails on the way', async () => {
    const sent: Sent[] = [];
    const report = vi.fn();
    const pump = createResizePump(async (...call) => {
      sent.push(call);
      if (!call[4]) throw 'panel size lock poisoned';
    }, report);
    pump.press('e', 0, 0, 0, START);
    pump.move(20, 0);
    await pump.release();
    expect(sent.map((call) => call[4])).toEqual([false, true]);
    expect(report).toHaveBeenCalledWith('panel size lock poisoned');
  });
});
