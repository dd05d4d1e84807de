import { useCallback, useEffect, useId, useState } from 'react';
import { useDialog } from '../../core/dialogs/DialogProvider';
import { environment, type ClientMode } from '../../core/env/environment';
import { icon } from '../../core/ui/icons';
import { InlineSpinner } from '../../core/ui/Spinner';
import { CheckIcon } from '../ui/chatIcons';
import { desktopSwitchOn, ensurePermission, raiseDesktopNotification, setDesktopSwitch, type Permission } from './desktopNotifications';
import styles from './NotificationsCard.module.css';
import { SOUNDS } from './soundCatalogue';
import { soundPlayer } from './soundPlayer';
import { soundSettings } from './soundSettings';
import { useSoundSettings } from './useSoundSettings';
import { disableWebPush, enableWebPush, webPushState, type WebPushState } from './webPush';

// The "Notifications" card of the Settings page: what this device does with
// new messages, its notification control, and the message sound.

const EXPLANATIONS: Record<ClientMode, string> = {
  desktop: 'New messages show as a badge on the chat bubble and as a system notification, while Zelvo Chat is running (it starts when you log in).',
  native: 'Get a notification on this phone when someone messages you or a group you’re in — even when the app is closed.',
  web: 'Get a browser notification when someone sends you a message — even when Team Chat isn’t open.',
};

export const isMac = (): boolean => /Mac/i.test(navigator.platform || navigator.userAgent);

export function deniedText(mac: boolean): string {
  return `Notifications are turned off for Zelvo Chat in your computer’s settings.${
    mac ? ' Turn them on in System Settings → Notifications → Zelvo Chat.' : ' Turn them on in your system’s notification settings.'
  }`;
}

function DesktopControl({ mac }: { mac: boolean }) {
  const [on, setOn] = useState(desktopSwitchOn);
  const [permission, setPermission] = useState<Permission | null>(null);
  const hintId = useId();

  useEffect(() => {
    if (!on) return undefined;
    let current = true;
    void ensurePermission().then((answer) => current && setPermission(answer));
    return () => {
      current = false;
    };
  }, [on]);

  const sendTest = async () => {
    const answer = await ensurePermission();
    setPermission(answer);
    if (answer === 'granted') {
      await raiseDesktopNotification({
        sender: 'Zelvo Chat',
        groupName: null,
        body: 'Notifications are working. New messages will show up like this.',
        attachmentCount: 0,
        allImages: false,
      });
    }
  };

  return (
    <div className={styles.control}>
      <label className={styles.switchRow}>
        <input
          type="checkbox"
          role="switch"
          checked={on}
          aria-describedby={hintId}
          onChange={(event) => {
            setDesktopSwitch(event.target.checked);
            setOn(event.target.checked);
          }}
        />
        <span>Show desktop notifications</span>
      </label>
      <p id={hintId} className={styles.hint}>
        A pop-up with the sender and message when you’re not looking at that chat.
      </p>
      {on && permission === 'denied' && <p className={styles.warning}>{deniedText(mac)}</p>}
      <button type="button" className={styles.button} onClick={() => void sendTest()}>
        Send a test
      </button>
    </div>
  );
}

function NativeControl() {
  // Native push is not offered by this client; the answer is known at once.
  const [ready, setReady] = useState(false);
  useEffect(() => setReady(true), []);
  if (!ready) return <InlineSpinner label="Loading" />;
  return <p className={styles.hint}>Notifications aren’t available in this version of the app yet.</p>;
}

function BrowserControl() {
  const dialog = useDialog();
  const [state, setState] = useState<WebPushState | null>(null);
  const [working, setWorking] = useState(false);

  const readState = useCallback(() => {
    webPushState().then(setState, () => setState('unsubscribed'));
  }, []);
  useEffect(readState, [readState]);

  if (state === null) return <InlineSpinner label="Loading" />;
  if (state === 'unsupported') return <p className={styles.hint}>Your browser doesn't support push notifications.</p>;
  if (state === 'denied') {
    return (
      <p className={styles.warning}>Notifications are blocked for this site — enable them in your browser's site settings, then reload this page.</p>
    );
  }

  const subscribed = state === 'subscribed';
  const toggle = async () => {
    setWorking(true);
    try {
      if (subscribed) await disableWebPush();
      else await enableWebPush();
      setState(subscribed ? 'unsubscribed' : 'subscribed');
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : 'Failed to update notification settings.';
      await dialog.alert({ title: 'Notifications not updated', message });
      readState();
    } finally {
      setWorking(false);
    }
  };
  return (
    <div className={styles.control}>
      <button type="button" className={styles.button} disabled={working} onClick={() => void toggle()}>
        {working && <InlineSpinner />}
        {subscribed ? 'Turn off notifications' : 'Enable notifications'}
      </button>
    </div>
  );
}

const SpeakerIcon = icon(['M4 9h4l5-4v14l-5-4H4Z', 'M16.5 8.5a5 5 0 0 1 0 7', 'M19 6a8.5 8.5 0 0 1 0 12']);
const MutedSpeakerIcon = icon(['M4 9h4l5-4v14l-5-4H4Z', 'm17 9 5 6', 'm22 9-5 6']);

function SoundPicker() {
  const { soundId, volume } = useSoundSettings();
  const titleId = useId();
  const preview = () => void soundPlayer.play(soundSettings.get().soundId);
  const percent = Math.round(volume * 100);
  return (
    <div className={styles.sound}>
      <h3 id={titleId} className={styles.subtitle}>
        Message sound
      </h3>
      <p className={styles.hint}>Plays when a message arrives in a chat you’re not looking at. Saved to your account, so it’s the same on all your devices.</p>
      <div role="radiogroup" aria-label="Message sound" className={styles.sounds}>
        {SOUNDS.map((sound) => {
          const chosen = sound.id === soundId;
          return (
            <button
              key={sound.id}
              type="button"
              role="radio"
              aria-checked={chosen}
              className={styles.soundOption}
              onClick={() => {
                soundSettings.set({ soundId: sound.id }, 'local');
                void soundPlayer.play(sound.id);
              }}
            >
              {sound.notes.length === 0 ? <MutedSpeakerIcon size={16} /> : <SpeakerIcon size={16} />}
              <span>{sound.label}</span>
              {chosen && <CheckIcon size={14} />}
            </button>
          );
        })}
      </div>
      <div className={styles.volume}>
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          aria-label="Sound volume"
          value={percent}
          disabled={soundId === 'none'}
          onChange={(event) => soundSettings.set({ volume: Number(event.target.value) / 100 }, 'local')}
          onPointerUp={preview}
          onKeyUp={preview}
        />
        <span className={styles.percent}>{percent}%</span>
      </div>
    </div>
  );
}

export interface NotificationsCardProps {
  /** Where the client runs; the page's own setting unless a test says otherwise. */
  readonly mode?: ClientMode;
  readonly mac?: boolean;
}

export function NotificationsCard({ mode = environment.mode, mac = isMac() }: NotificationsCardProps) {
  const titleId = useId();
  return (
    <section className={styles.card} aria-labelledby={titleId}>
      <h2 id={titleId} className={styles.title}>
        Notifications
      </h2>
      <p className={styles.explanation}>{EXPLANATIONS[mode]}</p>
      {mode === 'desktop' ? <DesktopControl mac={mac} /> : mode === 'native' ? <NativeControl /> : <BrowserControl />}
      <SoundPicker />
    </section>
  );
}
