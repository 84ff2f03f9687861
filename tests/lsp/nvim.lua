-- Neovim's own LSP client on a project: started headless by
-- tests/lsp/nvim_test.sh with VXC_LSP (the server), PROJECT (the folder)
-- and OUT (where the results go). The client is set up as docs/editors.md
-- says; it writes the diagnostics it received, the completion at TYP= and
-- the definition of a register name, then quits.
local project = os.getenv("PROJECT")
local out = io.open(os.getenv("OUT"), "w")
vim.cmd("edit " .. project .. "/ekran0.txt")
local client = vim.lsp.start_client({
  name = "vxc-lsp",
  cmd = { os.getenv("VXC_LSP") },
  root_dir = project,
})
vim.lsp.buf_attach_client(0, client)
local got = vim.wait(20000, function() return #vim.diagnostic.get(0) > 0 end, 50)
if not got then out:write("no diagnostics\n") end
for _, d in ipairs(vim.diagnostic.get(0)) do
  out:write(string.format("diagnostic %d %s\n", d.lnum, (d.message:gsub("\n", " | "))))
end
local uri = vim.uri_from_bufnr(0)
local res = vim.lsp.buf_request_sync(0, "textDocument/completion",
  { textDocument = { uri = uri }, position = { line = 2, character = 4 } }, 10000)
for _, r in pairs(res or {}) do
  local items = r.result and (r.result.items or r.result) or {}
  out:write(string.format("completion %d %s\n", #items, items[1] and items[1].label or ""))
end
res = vim.lsp.buf_request_sync(0, "textDocument/definition",
  { textDocument = { uri = uri }, position = { line = 10, character = 12 } }, 10000)
for _, r in pairs(res or {}) do
  local loc = r.result and (r.result.uri and r.result or r.result[1])
  if loc then out:write(string.format("definition %s %d\n", vim.uri_to_fname(loc.uri):match("[^/]+$"), loc.range.start.line)) end
end
out:close()
vim.lsp.stop_client(client)
vim.wait(2000, function() return vim.lsp.client_is_stopped(client) end, 50)
vim.cmd("qa!")
