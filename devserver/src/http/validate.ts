import { badRequest } from './errors.js';

/**
 * Small request checkers. Each checker returns the cleaned value or throws a 400 whose
 * text names the member, so every handler validates with one call and no handler
 * repeats the wording.
 */
export type Check<T> = (value: unknown, name: string) => T;
export type Infer<C> = C extends Check<infer T> ? T : never;

const ID_PATTERN = /^[A-Za-z0-9_-]{1,64}$/;
const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

interface StringOptions {
  min?: number;
  max: number;
  trim?: boolean;
}

function missing(value: unknown, name: string): void {
  if (value === undefined) throw badRequest(`${name} is required.`);
}

export function str(options: StringOptions): Check<string> {
  const min = options.min ?? 0;
  return (value, name) => {
    missing(value, name);
    if (typeof value !== 'string') throw badRequest(`${name} must be text.`);
    const text = options.trim ? value.trim() : value;
    if (text.length < min) {
      throw badRequest(min === 1 ? `${name} can’t be empty.` : `${name} must be at least ${min} characters.`);
    }
    if (text.length > options.max) throw badRequest(`${name} can be at most ${options.max} characters.`);
    return text;
  };
}

export const id: Check<string> = (value, name) => {
  missing(value, name);
  if (typeof value !== 'string' || !ID_PATTERN.test(value)) throw badRequest(`${name} is not a valid id.`);
  return value;
};

/** Control and invisible format characters: no address has them, and a log that shows one can be steered by it. */
const UNPRINTABLE = /[\p{Cc}\p{Cf}\u2028\u2029]/u;

export const email: Check<string> = (value, name) => {
  const text = str({ min: 1, max: 254, trim: true })(value, name).toLowerCase();
  if (!EMAIL_PATTERN.test(text) || UNPRINTABLE.test(text)) throw badRequest(`${name} must be an e-mail address.`);
  return text;
};

export const bool: Check<boolean> = (value, name) => {
  missing(value, name);
  if (typeof value !== 'boolean') throw badRequest(`${name} must be true or false.`);
  return value;
};

export function num(options: { min: number; max: number; integer?: boolean }): Check<number> {
  return (value, name) => {
    missing(value, name);
    if (typeof value !== 'number' || !Number.isFinite(value)) throw badRequest(`${name} must be a number.`);
    if (options.integer && !Number.isInteger(value)) throw badRequest(`${name} must be a whole number.`);
    if (value < options.min || value > options.max) {
      throw badRequest(`${name} must be between ${options.min} and ${options.max}.`);
    }
    return value;
  };
}

export function oneOf<const T extends string>(values: readonly T[]): Check<T> {
  return (value, name) => {
    missing(value, name);
    if (typeof value !== 'string' || !(values as readonly string[]).includes(value)) {
      throw badRequest(`${name} must be one of ${values.join(', ')}.`);
    }
    return value as T;
  };
}

/** A calendar date written year-month-day. */
export const calendarDate: Check<string> = (value, name) => {
  missing(value, name);
  const match = typeof value === 'string' ? DATE_PATTERN.exec(value) : null;
  if (!match) throw badRequest(`${name} must be a date written as YYYY-MM-DD.`);
  const date = new Date(`${value as string}T00:00:00.000Z`);
  if (Number.isNaN(date.getTime()) || date.toISOString().slice(0, 10) !== value) {
    throw badRequest(`${name} is not a real date.`);
  }
  return value as string;
};

/** An ISO 8601 date-time, returned normalised to UTC with milliseconds. */
export const isoTime: Check<string> = (value, name) => {
  missing(value, name);
  if (typeof value !== 'string' || value.length > 40 || !/^\d{4}-\d{2}-\d{2}T/.test(value)) {
    throw badRequest(`${name} must be an ISO 8601 date-time.`);
  }
  const ms = Date.parse(value);
  if (Number.isNaN(ms)) throw badRequest(`${name} must be an ISO 8601 date-time.`);
  return new Date(ms).toISOString();
};

export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value, name) => (value === undefined ? undefined : check(value, name));
}

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value, name) => (value === null ? null : check(value, name));
}

export function arrayOf<T>(check: Check<T>, options: { min?: number; max: number }): Check<T[]> {
  return (value, name) => {
    missing(value, name);
    if (!Array.isArray(value)) throw badRequest(`${name} must be a list.`);
    if (value.length < (options.min ?? 0)) {
      throw badRequest(options.min === 1 ? `${name} can’t be empty.` : `${name} needs at least ${options.min} entries.`);
    }
    if (value.length > options.max) throw badRequest(`${name} can hold at most ${options.max} entries.`);
    return value.map((entry, index) => check(entry, `${name}[${index}]`));
  };
}

type Shape = Record<string, Check<unknown>>;
export type ObjectOf<S extends Shape> = { [K in keyof S]: Infer<S[K]> };

/** An object with the given members; members not named are ignored. */
export function object<S extends Shape>(shape: S): Check<ObjectOf<S>> {
  return (value, name) => {
    if (typeof value !== 'object' || value === null || Array.isArray(value)) {
      throw badRequest(name === 'body' ? 'The request body must be a JSON object.' : `${name} must be an object.`);
    }
    const source = value as Record<string, unknown>;
    const result: Record<string, unknown> = {};
    for (const [key, check] of Object.entries(shape)) {
      const cleaned = check(Object.hasOwn(source, key) ? source[key] : undefined, key);
      if (cleaned !== undefined) result[key] = cleaned;
    }
    return result as ObjectOf<S>;
  };
}

/** Checks a request body; a missing body counts as an empty object. */
export function parseBody<S extends Shape>(shape: S, body: unknown): ObjectOf<S> {
  return object(shape)(body === undefined || body === null ? {} : body, 'body');
}

export function parseId(value: unknown, name = 'id'): string {
  return id(value, name);
}
