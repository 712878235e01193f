// Runs a command in xterm.js: a page served from 127.0.0.1 holds the terminal, Debian's headless
// Chromium shows it (driven by puppeteer-core), and node-pty gives the command a pseudo-terminal
// whose bytes go to the page and back. Keys come as real key events (CDP Input.dispatchKeyEvent),
// as a keyboard's reach the browser. The harness gives its commands over a TCP connection on
// 127.0.0.1, whose port the driver writes to "driver-port" in its working folder once the page is
// up; each command gets one line back, "ok" or "error ...":
//   key DELAY_MS KEYS...   type the keys (xdotool's names: ctrl+alt+q, KP_Up), DELAY_MS apart
//   shot PATH              write a PNG screenshot of the terminal to PATH
// usage: node driver.js default|kitty COMMAND [ARGUMENT...]
//   (PLOVARK_XTERMJS_MODULES: the folder install.sh printed)
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const net = require("net");
const path = require("path");
const { createRequire } = require("module");
const keys = require("./keys.js");

const [config, ...command] = process.argv.slice(2);
const modules = process.env.PLOVARK_XTERMJS_MODULES;
if (!["default", "kitty"].includes(config) || command.length === 0) {
    console.error("usage: PLOVARK_XTERMJS_MODULES=DIR node driver.js default|kitty COMMAND...");
    process.exit(2);
}
if (!modules) {
    console.error("driver: PLOVARK_XTERMJS_MODULES is not set: run tests/real_terminals/xtermjs/install.sh"
                  + " and set it to the folder it prints (scripts/real-terminals does)");
    process.exit(2);
}
const load = createRequire(path.join(modules, "node_modules", "loader.js"));
const puppeteer = load("puppeteer-core");
const pty = load("node-pty");
const xtermDir = path.dirname(load.resolve("@xterm/xterm/package.json"));

const PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="/xterm.css">
<style>body { margin: 0; background: #000; }</style></head>
<body><div id="terminal"></div><script src="/xterm.js"></script><script>
window.term = new Terminal({ cols: 80, rows: 24, cursorBlink: false,
                             vtExtensions: { kittyKeyboard: ${config === "kitty"} } });
term.open(document.getElementById("terminal"));
term.onData(data => window.toPty(data));
term.focus();
</script></body></html>`;

const FILES = {
    "/": ["text/html", Buffer.from(PAGE)],
    "/xterm.js": ["text/javascript", fs.readFileSync(path.join(xtermDir, "lib", "xterm.js"))],
    "/xterm.css": ["text/css", fs.readFileSync(path.join(xtermDir, "css", "xterm.css"))],
};

function which(name) {
    for (const dir of (process.env.PATH || "").split(":")) {
        const candidate = path.join(dir || ".", name);
        try {
            fs.accessSync(candidate, fs.constants.X_OK);
            return candidate;
        } catch (error) {
            // not in this folder
        }
    }
    return null;
}

function listen(server) {
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => resolve(server.address().port));
    });
}

async function main() {
    const web = http.createServer((request, response) => {
        const file = FILES[request.url];
        response.writeHead(file ? 200 : 404, { "Content-Type": file ? file[0] : "text/plain" });
        response.end(file ? file[1] : "");
    });
    const webPort = await listen(web);

    const chromium = which("chromium");
    if (!chromium) throw new Error("chromium is not on PATH (Debian package chromium)");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "plovark-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  `--user-data-dir=${profile}`, "--window-size=1024,768"];
    if (process.getuid() === 0) args.push("--no-sandbox");  // Chromium's sandbox refuses root
    const browser = await puppeteer.launch({ executablePath: chromium, headless: false, args,
                                             defaultViewport: null, pipe: true });
    const page = (await browser.pages())[0] || await browser.newPage();
    let shell = null;
    await page.exposeFunction("toPty", data => { if (shell) shell.write(data); });
    await page.goto(`http://127.0.0.1:${webPort}/`);
    await page.waitForFunction(() => window.term && document.querySelector(".xterm-screen"));
    const cdp = await page.createCDPSession();
    const screen = await page.$("#terminal .xterm-screen");

    shell = pty.spawn(command[0], command.slice(1), {
        name: "xterm-256color", cols: 80, rows: 24, cwd: process.cwd(),
        env: Object.assign({}, process.env, { TERM: "xterm-256color", COLORTERM: "truecolor" }),
    });
    // The terminal takes the command's output in order: each write waits for the one before.
    let toPage = Promise.resolve();
    shell.onData(data => {
        toPage = toPage.then(() => page.evaluate(d => new Promise(done => term.write(d, done)), data))
            .catch(error => console.error("driver: writing to the page: " + error.message));
    });
    shell.onExit(({ exitCode }) => console.error(`driver: the command ended with ${exitCode}`));

    async function run(line) {
        const [verb, ...rest] = line.split(" ");
        if (verb === "key") {
            const delay = Number(rest[0]);
            const combinations = rest.slice(1);
            if (delay === 0) {
                // In one go, as a keyboard's burst: every event is sent before the first is
                // answered, so the page has them all before any reply of the program's can come.
                const events = combinations.flatMap(keys.events);
                await Promise.all(events.map(event => cdp.send("Input.dispatchKeyEvent", event)));
                return;
            }
            for (let i = 0; i < combinations.length; i++) {
                if (i > 0) await new Promise(done => setTimeout(done, delay));
                for (const event of keys.events(combinations[i]))
                    await cdp.send("Input.dispatchKeyEvent", event);
            }
        } else if (verb === "shot") {
            await toPage;
            await screen.screenshot({ path: rest.join(" ") });
        } else {
            throw new Error("unknown command " + verb);
        }
    }

    const control = net.createServer(socket => {
        let buffer = "";
        let queue = Promise.resolve();
        socket.on("data", chunk => {
            buffer += chunk;
            let end;
            while ((end = buffer.indexOf("\n")) >= 0) {
                const line = buffer.slice(0, end);
                buffer = buffer.slice(end + 1);
                queue = queue.then(() => run(line).then(() => "ok", error => "error " + error.message))
                    .then(answer => socket.write(answer.replace(/\n/g, " ") + "\n"));
            }
        });
        socket.on("error", () => {});
    });
    const controlPort = await listen(control);
    fs.writeFileSync("driver-port.partial", String(controlPort));
    fs.renameSync("driver-port.partial", "driver-port");

    const end = async () => {
        if (shell) shell.kill();
        await browser.close().catch(() => {});
        fs.rmSync(profile, { recursive: true, force: true });
        process.exit(0);
    };
    process.on("SIGTERM", end);
    process.on("SIGINT", end);
}

main().catch(error => {
    console.error("driver: " + (error.stack || error));
    process.exit(1);
});
