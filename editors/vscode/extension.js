// Starts vxc-lsp for the panel project files of the workspace and stops it
// with the editor.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration("vxc").get("serverPath") || "vxc-lsp";
  const server = { command, args: ["--stdio"] };
  client = new LanguageClient(
    "vxc-lsp",
    "vxc-lsp",
    { run: server, debug: server },
    { documentSelector: [{ scheme: "file", language: "vxc" }] }
  );
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
