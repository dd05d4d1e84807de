import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { pageNavigation } from '../../core/env/navigation';
import { tokenStore } from '../../core/session/tokenStore';
import { stubChatServer, type FakeServer } from '../../core/testing/fakeServer';
import { makeChannel, makeMessage, SELF } from '../testing';
import { MessageSearch } from './MessageSearch';

const hit = (id: string, channel: string, title: string, author: string, text: string, highlights: { start: number; end: number }[]) => ({
  message: makeMessage({ id, channelId: channel, body: text, author: { id: `u-${author}`, fullName: author, avatarUrl: null } }),
  conversation: { id: channel, type: 'GROUP', name: title, title, archived: false },
  snippet: { text, highlights, source: 'body' },
});

describe('the message search field', () => {
  let server: FakeServer;
  beforeEach(() => {
    server = stubChatServer();
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => undefined);
    tokenStore.set('tok');
    server.on('GET /api/chat/users', () =>
      Response.json({ data: [{ id: 'u-2', fullName: 'Priya Nair', email: 'priya@lumen.example', avatarUrl: null }, { id: 'u-3', fullName: 'Marcus Lee', email: 'marcus@lumen.example', avatarUrl: null }] }),
    );
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    localStorage.clear();
  });

  const mount = () => {
    const onOpen = vi.fn();
    const onLeave = vi.fn();
    render(<MessageSearch self={SELF} conversations={[makeChannel({ name: 'Product Team' })]} onOpen={onOpen} onLeave={onLeave} />);
    return { onOpen, onLeave, field: screen.getByRole('combobox', { name: 'Search messages' }) };
  };

  it('lists the results grouped by conversation with the words marked, moves with the arrows and opens with Enter', async () => {
    server.on('GET /api/chat/search', () =>
      Response.json({
        data: [
          hit('m-3', 'c-1', 'Product Team', 'Marcus Lee', 'the <b>budget</b> review', [{ start: 7, end: 13 }]),
          hit('m-2', 'c-2', 'General', 'Priya Nair', 'budget ok', [{ start: 0, end: 6 }]),
          hit('m-1', 'c-1', 'Product Team', 'Priya Nair', 'old budget', [{ start: 4, end: 10 }]),
        ],
        nextCursor: null,
      }),
    );
    const user = userEvent.setup();
    const { onOpen, field } = mount();
    await user.type(field, 'budget');
    const list = await screen.findByRole('listbox', { name: 'Search results' });
    const groups = within(list).getAllByRole('group');
    expect(groups.map((group) => group.getAttribute('aria-labelledby') && document.getElementById(group.getAttribute('aria-labelledby')!)!.textContent)).toEqual(['Product Team', 'General']);
    const options = within(list).getAllByRole('option');
    // Shown in groups: both of Product Team's first.
    expect(options.map((option) => option.querySelector('mark')!.textContent)).toEqual(['budget', 'budget', 'budget']);
    expect(options[0]!.textContent).toContain('the <b>budget</b> review');
    expect(options[0]!.querySelector('b')).toBeNull();

    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(field.getAttribute('aria-activedescendant')).toBe(options[1]!.id);
    expect(options[1]).toHaveAttribute('aria-selected', 'true');
    await user.keyboard('{Enter}');
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ message: expect.objectContaining({ id: 'm-1' }) }));
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('says when nothing matches, and Escape closes the results for the conversation', async () => {
    server.on('GET /api/chat/search', () => Response.json({ data: [], nextCursor: null }));
    const user = userEvent.setup();
    const { onLeave, field } = mount();
    await user.type(field, 'zebra');
    expect(await screen.findByText('No messages match “zebra”', { selector: 'p:not([role])' })).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('No messages match “zebra”');
    await user.keyboard('{Escape}');
    expect(onLeave).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('No messages match “zebra”', { selector: 'p:not([role])' })).toBeNull();
  });

  it('completes from: with the members, and sends the query as typed', async () => {
    server.on('GET /api/chat/search', () => Response.json({ data: [], nextCursor: null }));
    const user = userEvent.setup();
    const { field } = mount();
    await user.type(field, 'plan from:pri');
    const people = await screen.findByRole('listbox', { name: 'People' });
    expect(within(people).getAllByRole('option').map((option) => option.textContent)).toEqual(['Priya Nair priya@lumen.example']);
    await user.keyboard('{Enter}');
    expect(field).toHaveValue('plan from:"Priya Nair" ');
    await waitFor(() => expect(server.requestsTo('GET /api/chat/search').at(-1)?.path).toContain(`q=${encodeURIComponent('plan from:"Priya Nair"').replace(/%20/g, '+')}`));
  });

  it('takes the focus with Ctrl+K, Ctrl+F and "/" outside a text field', async () => {
    const user = userEvent.setup();
    const { field } = mount();
    for (const keys of ['{Control>}k{/Control}', '{Control>}f{/Control}', '/']) {
      field.blur();
      await user.keyboard(keys);
      expect(field).toHaveFocus();
    }
    expect(field).toHaveValue('');
  });
});
