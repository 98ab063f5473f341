-- Neovim's own language client against quillmark-lsp, set up by the README's recipe (the
-- init file): a range inside the nested block formatted by gq, the whole buffer formatted,
-- and the diagnostic of a page without its End If. Each buffer's bytes, written out, are held
-- against quillmark-cli's result. Run headless, quillmark-lsp on the PATH:
--   nvim --headless -u RECIPE -i NONE -n -c "luafile nvim_client.lua"
-- with QUILLMARK_CLI and WORK (a folder with orders.asp and unmatched.asp).
local cli = os.getenv("QUILLMARK_CLI")
local work = os.getenv("WORK")
local failures = 0

local function check(ok, what)
  if not ok then
    io.stderr:write("FAILED: " .. what .. "\n")
    failures = failures + 1
  end
end

local function read_bytes(path)
  local file = assert(io.open(path, "rb"))
  local bytes = file:read("*a")
  file:close()
  return bytes
end

-- quillmark-cli's result for the file `path`, as an editor's formatter runs it, in the unit
-- the buffers ask for (two blanks), which the command line would otherwise read off the text.
local function cli_result(path, extra)
  return vim.fn.system({cli, "--structured", "--html", "--no-banner", "--eol", "keep",
                        "--no-config", "--unit", "space2", unpack(extra or {})}, read_bytes(path))
end

-- The lines of `bytes` cut at CR LF.
local function lines_of(bytes)
  local lines = {}
  for line in (bytes .. "\r\n"):gmatch("(.-)\r\n") do table.insert(lines, line) end
  table.remove(lines)
  return lines
end

-- The buffer of `name`, once the recipe's client has started for it.
local function open(name)
  vim.cmd("edit " .. work .. "/" .. name)
  local buffer = vim.api.nvim_get_current_buf()
  vim.bo[buffer].shiftwidth = 2
  vim.bo[buffer].expandtab = true
  check(vim.wait(10000, function()
    local clients = vim.lsp.buf_get_clients(buffer)
    return #clients > 0 and clients[#clients].server_capabilities ~= nil
  end, 20), name .. ": the server started")
  return buffer
end

local function save_as(buffer, path)
  vim.api.nvim_buf_call(buffer, function() vim.cmd("silent write! " .. path) end)
  return read_bytes(path)
end

-- A range inside the nested block: the two Response.Write lines, lines 11 and 13, and the
-- Else between them; the other lines keep their bytes.
local orders = work .. "/orders.asp"
local original = read_bytes(orders)
local buffer = open("orders.asp")
check(vim.bo[buffer].fileformat == "dos", "orders.asp is read with its CR LF breaks")
check(vim.bo[buffer].filetype == "aspvbs", "orders.asp is typed aspvbs")
vim.cmd("normal! 11GV13Ggq")
local ranged_bytes = save_as(buffer, work .. "/ranged.asp")
check(ranged_bytes == cli_result(orders, {"--lines", "11:13"}),
      "range formatting gives the command line's result with --lines 11:13")
local ranged = lines_of(ranged_bytes)
check(#ranged == #lines_of(original), "range formatting keeps the number of lines")
check(ranged[11]:match("^        Response") ~= nil, "the range keeps the depth of its context")

-- The whole buffer: bytes equal to the command line's result for the text it held.
vim.lsp.buf.formatting_sync({}, 10000)
check(save_as(buffer, work .. "/formatted.asp") == cli_result(work .. "/ranged.asp"),
      "whole-buffer formatting gives the command line's result")

-- The diagnostic of the page without its End If: on the If's line, as a warning.
-- An include file, which Neovim would not type aspvbs without the recipe.
os.rename(work .. "/unmatched.asp", work .. "/unmatched.inc")
local unmatched = open("unmatched.inc")
check(vim.bo[unmatched].filetype == "aspvbs", "unmatched.inc is typed aspvbs")
check(vim.wait(10000, function() return #vim.diagnostic.get(unmatched) > 0 end, 20),
      "a diagnostic came for unmatched.inc")
local diagnostics = vim.diagnostic.get(unmatched)
check(#diagnostics == 1, "one diagnostic, got " .. #diagnostics)
if diagnostics[1] then
  check(diagnostics[1].message == "'If' has no 'End If'", "message: " .. diagnostics[1].message)
  check(diagnostics[1].lnum == 9 and diagnostics[1].col == 0,
        "place: " .. diagnostics[1].lnum .. ":" .. diagnostics[1].col)
  check(diagnostics[1].severity == vim.diagnostic.severity.WARN, "a warning")
end
-- The README's list of the warnings.
vim.diagnostic.setqflist({open = false})
local listed = vim.fn.getqflist()
check(#listed == 1 and listed[1].lnum == 10 and listed[1].text:match("'If' has no 'End If'"),
      "vim.diagnostic.setqflist() lists the warning on line 10")
-- Typing the End If back clears it.
vim.api.nvim_buf_set_lines(unmatched, 13, 13, false, {"End If"})
check(vim.wait(10000, function() return #vim.diagnostic.get(unmatched) == 0 end, 20),
      "the diagnostic went when End If was typed")
check(save_as(unmatched, work .. "/typed.asp") == original, "the typed page is orders.asp")

vim.lsp.stop_client(vim.lsp.get_active_clients())
if failures > 0 then vim.cmd("cquit 1") end
vim.cmd("qall!")
