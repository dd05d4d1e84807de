import { act, screen } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { pageNavigation } from '../env/navigation';
import { renderClient, routerPath } from '../testing/renderClient';
import { stubChatServer, type FakeServer } from '../testing/fakeServer';
import { useFakeTimersWithTestingLibrary } from '../testing/fakeTimers';
import { makeUser } from './testing';
import { tokenStore } from './tokenStore';

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
/** Lets `n` seconds pass, one at a time so React renders between the ticks. */
async function seconds(n: number) {
  for (let i = 0; i < n; i += 1) await act(() => vi.advanceTimersByTimeAsync(1000));
}

const emailField = () => screen.getByRole('textbox', { name: 'Email' });
const codeField = () => screen.getByRole('textbox', { name: 'Sign-in code' });
const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('sign-in page', () => {
  let server: FakeServer;
  let user: UserEvent;
  let replace: ReturnType<typeof vi.spyOn>;

  async function reachCodeStep(address = '  ada@example.com ') {
    renderClient({ path: '/login' });
    await user.type(emailField(), address);
    await user.click(button('Send code'));
    await flush();
  }

  beforeEach(() => {
    useFakeTimersWithTestingLibrary();
    user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    server = stubChatServer();
    server.on('POST /auth/otp/request', () => Response.json({ ok: true }));
    replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it('asks for the address first, with the send button off until one is typed', async () => {
    renderClient({ path: '/login' });
    expect(screen.getByRole('heading', { name: 'Sign in to Team Chat' })).toBeInTheDocument();
    expect(screen.getByText('We’ll email you a 6-digit sign-in code.')).toBeInTheDocument();
    expect(emailField()).toHaveFocus();
    expect(emailField()).toHaveAttribute('type', 'email');
    expect(button('Send code')).toBeDisabled();
    await user.type(emailField(), '   ');
    expect(button('Send code')).toBeDisabled();
    expect(screen.getByRole('link', { name: 'Create an account' })).toHaveAttribute('href', expect.stringMatching(/\/register$/));
  });

  it('sends the trimmed address and moves on to the code with a 60 s resend wait', async () => {
    await reachCodeStep();
    expect(server.requestsTo('POST /auth/otp/request')[0]!.body).toEqual({ email: 'ada@example.com' });
    expect(server.requestsTo('POST /auth/otp/request')[0]!.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(screen.getByText('ada@example.com', { selector: 'b' })).toBeInTheDocument();
    expect(codeField()).toHaveFocus();
    expect(codeField()).toHaveAttribute('inputmode', 'numeric');
    expect(codeField()).toHaveAttribute('autocomplete', 'one-time-code');
    expect(button('Resend code in 60s')).toBeDisabled();
    await seconds(59);
    expect(button('Resend code in 1s')).toBeDisabled();
    await seconds(1);
    expect(button('Resend code')).toBeEnabled();
  });

  it.each([
    ['letters, spaces and dashes', '12-34 5a6', '123456'],
    ['more than six digits', '9876543210', '987654'],
    ['a code with spaces around it', ' 424242 ', '424242'],
  ])('keeps only the digits of a pasted code with %s', async (_name, pasted, kept) => {
    await reachCodeStep();
    await user.click(codeField());
    await user.paste(pasted);
    expect(codeField()).toHaveValue(kept);
    expect(button('Sign in')).toBeEnabled();
  });

  it('signs in with the code and loads the start page afresh', async () => {
    server.on('POST /auth/otp/verify', () => Response.json({ token: 'issued' }));
    await reachCodeStep();
    await user.type(codeField(), '12345');
    expect(button('Sign in')).toBeDisabled();
    await user.type(codeField(), '6');
    await user.click(button('Sign in'));
    await flush();
    expect(server.requestsTo('POST /auth/otp/verify')[0]!.body).toEqual({ email: 'ada@example.com', otp: '123456' });
    expect(tokenStore.get()).toBe('issued');
    expect(replace).toHaveBeenCalledWith('/');
  });

  it.each([
    ['the server’s refusal', () => Response.json({ error: 'That code is not right.' }, { status: 400 }), 'That code is not right.'],
    ['a refusal without a text', () => new Response('<html>oops</html>', { status: 502 }), 'Something went wrong. Please try again.'],
    ['an answer without a token', () => Response.json({ ok: true }), 'Sign-in failed. Please try again.'],
    ['no connection', () => Promise.reject(new TypeError('Failed to fetch')), 'Can’t reach Zelvo. Check your connection.'],
  ])('shows %s and keeps the step, address and code', async (_name, answer, text) => {
    server.on('POST /auth/otp/verify', answer);
    await reachCodeStep();
    await user.type(codeField(), '000000');
    await user.click(button('Sign in'));
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(codeField()).toHaveValue('000000');
    expect(tokenStore.get()).toBeNull();
    expect(replace).not.toHaveBeenCalled();
  });

  it('shows busy labels while a request is out', async () => {
    let answer: (response: Response) => void = () => undefined;
    server.on('POST /auth/otp/request', () => new Promise<Response>((resolve) => (answer = resolve)));
    renderClient({ path: '/login' });
    await user.type(emailField(), 'ada@example.com');
    await user.click(button('Send code'));
    expect(button('Sending…')).toBeDisabled();
    answer(Response.json({ ok: true }));
    await flush();
    expect(button('Sign in')).toBeInTheDocument();
  });

  it('restarts the wait after a successful resend but not after a failed one', async () => {
    await reachCodeStep();
    await seconds(60);
    server.on('POST /auth/otp/request', () => Response.json({ error: 'Too many codes. Wait a minute.' }, { status: 429 }));
    await user.click(button('Resend code'));
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Too many codes. Wait a minute.');
    expect(button('Resend code')).toBeEnabled();

    server.on('POST /auth/otp/request', () => Response.json({ ok: true }));
    await user.click(button('Resend code'));
    await flush();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(button('Resend code in 60s')).toBeDisabled();
  });

  it('goes back to the address with the error cleared', async () => {
    server.on('POST /auth/otp/verify', () => Response.json({ error: 'Wrong code.' }, { status: 400 }));
    await reachCodeStep();
    await user.type(codeField(), '111111');
    await user.click(button('Sign in'));
    await flush();
    await user.click(button('Use another email'));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(emailField()).toHaveValue('ada@example.com');
  });

  it('sends a signed-in user on to the start page', async () => {
    tokenStore.set('tok');
    server.on('GET /auth/me', Response.json(makeUser()));
    renderClient({ path: '/login' });
    await flush();
    expect(routerPath()).toBe('/');
    expect(screen.getByRole('heading', { name: 'Chat page' })).toBeInTheDocument();
  });
});
