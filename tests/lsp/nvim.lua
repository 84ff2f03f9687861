-- Neovim's own LSP client on a project: started headless by
-- tests/lsp/nvim_test.sh with VXC_LSP (the server), PROJECT (the folder)
-- and OUT (where the results go). The client is set up as docs/editors.md
-- says; it writes the diagnostics it received, the completion at TYP=, the
-- definition of a register name, the hover of X= and the blocks, then quits.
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
res = vim.lsp.buf_request_sync(0, "textDocument/hover",
  { textDocument = { uri = uri }, position = { line = 4, character = 0 } }, 10000)
for _, r in pairs(res or {}) do
  if r.result then out:write("hover " .. (r.result.contents.value:gsub("\n.*", "")) .. "\n") end
end
res = vim.lsp.buf_request_sync(0, "textDocument/documentSymbol", { textDocument = { uri = uri } }, 10000)
for _, r in pairs(res or {}) do
  for _, sym in ipairs(r.result or {}) do out:write("symbol " .. sym.name .. " " .. sym.detail .. "\n") end
end
out:close()
vim.lsp.stop_client(client)
vim.wait(2000, function() return vim.lsp.client_is_stopped(client) end, 50)
vim.cmd("qa!")
