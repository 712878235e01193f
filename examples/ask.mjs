#!/usr/bin/env node
// Asks a yes/no question from Node.js until y or n is pressed.
//   ask.mjs [QUESTION [SECONDS]]
// Exit status as examples/yes_no.sh: 0 y, 1 n, 130 Ctrl+C, 2 no terminal, 127 plovark not
// found, 128+n when plovark or this script is ended by signal n; 3 no key within SECONDS.
// plovark reads the key from the terminal itself, so standard input can be anything.
import { spawn } from "node:child_process";
import { constants } from "node:os";

let plovark = null;  // the plovark that waits, while one does
let ending = null;   // a signal this script was sent: passed on to plovark, then the exit

// SIGTERM, SIGHUP or SIGINT sent to this script goes on to plovark, which sets the terminal
// back before it ends; the script waits for it, then exits as a shell would: 128 + its number.
for (const name of ["SIGTERM", "SIGHUP", "SIGINT"]) {
  process.on(name, () => {
    ending = name;
    if (plovark) plovark.kill(name);
    else process.exit(128 + constants.signals[name]);
  });
}

// The key's code; -1 for no terminal; null for no key in time; a signal's name; "not found".
// Asynchronous, not spawnSync, whose wait would keep this script from passing a signal on.
function keyCode(seconds) {
  return new Promise((resolve) => {
    // Standard output discarded ("ignore"); the key is still read. "pipe" would keep the usage
    // text, its lines ending in "\r\n".
    plovark = spawn("plovark", [], { stdio: ["inherit", "ignore", "inherit"] });
    let timedOut = false;
    // SIGTERM, which plovark catches to set the terminal back (never SIGKILL).
    const timer = seconds === undefined ? undefined : setTimeout(() => {
      timedOut = true;
      plovark.kill("SIGTERM");
    }, seconds * 1000);
    const done = (result) => { clearTimeout(timer); plovark = null; resolve(result); };
    plovark.on("error", (error) => done(error.code === "ENOENT" ? "not found" : error.message));
    plovark.on("exit", (status, signal) => {
      if (timedOut && signal === "SIGTERM") done(null);
      else if (signal !== null) done(signal);  // status is null then
      else done(status === 255 ? -1 : status);
    });
  });
}

const question = process.argv[2] ?? "Go on?";
const seconds = process.argv[3] === undefined ? undefined : Number(process.argv[3]);
for (;;) {
  process.stdout.write(`${question} [y/n] `);
  const code = await keyCode(seconds);
  if (ending !== null) process.exit(128 + constants.signals[ending]);  // nothing printed
  if (code === 121 || code === 89) { console.log("yes"); process.exit(0); }
  if (code === 110 || code === 78) { console.log("no"); process.exit(1); }
  if (code === 3) { console.log("Ctrl+C"); process.exit(130); }
  if (code === -1) { console.log("no terminal to ask on"); process.exit(2); }
  if (code === null) { console.log(`no key within ${process.argv[3]} s`); process.exit(3); }
  if (code === "not found") { console.error("plovark not found on PATH"); process.exit(127); }
  if (typeof code === "string" && code in constants.signals) {  // as a shell would: 128 + n
    console.log(`plovark ended by ${code}`);
    process.exit(128 + constants.signals[code]);
  }
  if (typeof code === "string") { console.error(`plovark could not run: ${code}`); process.exit(126); }
  console.log("(press y or n)");
}
