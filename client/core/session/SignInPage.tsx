import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { Logo } from '../../workspace/themes/Logo';
import { endpoints } from '../env/endpoints';
import { pageNavigation } from '../env/navigation';
import { useSession } from './SessionProvider';
import { postSignIn, UNREACHABLE_TEXT } from './signInRequests';
import { tokenStore } from './tokenStore';
import styles from './SignInPage.module.css';

export const RESEND_WAIT_SECONDS = 60;
const CODE_LENGTH = 6;

type Step = 'email' | 'code';

/** Keeps the digits of what was typed or pasted, at most six. */
export const codeDigits = (text: string) => text.replace(/\D/g, '').slice(0, CODE_LENGTH);

/** Sign-in with a six-digit code sent by e-mail (desktop and mobile apps). */
export function SignInPage() {
  const { user, loading } = useSession();
  const navigate = useNavigate();
  const [step, setStep] = useState<Step>('email');
  const [address, setAddress] = useState('');
  const [code, setCode] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [countdown, setCountdown] = useState(0);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!loading && user !== null) navigate('/', { replace: true });
  }, [loading, user, navigate]);

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((seconds) => seconds - 1), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);

  useEffect(() => field.current?.focus(), [step]);

  const trimmedAddress = address.trim();

  const run = async (action: () => Promise<void>) => {
    setError('');
    setBusy(true);
    try {
      await action();
    } catch (failure) {
      setError(failure instanceof Error && failure.message !== '' ? failure.message : UNREACHABLE_TEXT);
    } finally {
      setBusy(false);
    }
  };

  const sendCode = () =>
    run(async () => {
      await postSignIn('/auth/otp/request', { email: trimmedAddress });
      setStep('code');
      setCode('');
      setCountdown(RESEND_WAIT_SECONDS);
    });

  const signIn = () =>
    run(async () => {
      const answer = await postSignIn('/auth/otp/verify', { email: trimmedAddress, otp: code.trim() });
      if (typeof answer.token !== 'string' || answer.token === '') throw new Error('Sign-in failed. Please try again.');
      tokenStore.set(answer.token);
      pageNavigation.replace('/');
    });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void (step === 'email' ? sendCode() : signIn());
  };

  const canSubmit = !busy && (step === 'email' ? trimmedAddress !== '' : code.length === CODE_LENGTH);
  const submitLabel = step === 'email' ? (busy ? 'Sending…' : 'Send code') : busy ? 'Signing in…' : 'Sign in';

  return (
    <main className={styles.page}>
      <div className={styles.card}>
        <Logo height={44} className={styles.logo} />
        <h1 className={styles.title}>Sign in to Team Chat</h1>
        <form onSubmit={submit} className={styles.form} noValidate>
          {step === 'email' ? (
            <>
              <p className={styles.lead}>We’ll email you a 6-digit sign-in code.</p>
              <label className={styles.label}>
                Email
                <input
                  ref={field}
                  className={styles.input}
                  type="email"
                  name="email"
                  autoComplete="email"
                  autoCapitalize="none"
                  autoCorrect="off"
                  spellCheck={false}
                  value={address}
                  onChange={(event) => setAddress(event.target.value)}
                />
              </label>
            </>
          ) : (
            <>
              <p className={styles.lead}>
                Enter the code sent to <b>{trimmedAddress}</b>.
              </p>
              <label className={styles.label}>
                Sign-in code
                <input
                  ref={field}
                  className={`${styles.input} ${styles.code}`}
                  name="otp"
                  inputMode="numeric"
                  autoComplete="one-time-code"
                  value={code}
                  onChange={(event) => setCode(codeDigits(event.target.value))}
                />
              </label>
            </>
          )}
          {error !== '' && (
            <p role="alert" className={styles.error}>
              {error}
            </p>
          )}
          <button type="submit" className={styles.submit} disabled={!canSubmit}>
            {submitLabel}
          </button>
          {step === 'code' && (
            <div className={styles.links}>
              <button
                type="button"
                className={styles.link}
                onClick={() => {
                  setStep('email');
                  setError('');
                }}
              >
                Use another email
              </button>
              <button type="button" className={styles.link} disabled={busy || countdown > 0} onClick={() => void sendCode()}>
                {countdown > 0 ? `Resend code in ${countdown}s` : 'Resend code'}
              </button>
            </div>
          )}
        </form>
        <p className={styles.footer}>
          New to Zelvo?{' '}
          <a href={`${endpoints.webAppUrl}/register`} target="_blank" rel="noopener noreferrer">
            Create an account
          </a>
        </p>
      </div>
    </main>
  );
}
