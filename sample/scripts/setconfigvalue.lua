-- Configuration writer of install.exe: setconfigsvalue(file, key, value) stores value under key in the
-- configuration script file, so that a later read of the file yields it.
--
-- Every other line stays byte for byte as it was. Each top-level assignment of the key ("key = ...",
-- one line) is replaced in place, keeping its indentation and line ending; when the key has none, one
-- is appended. The new text is written to a temporary file beside the original and only then moved in
-- its place, so a failure leaves the old file (never a truncated one). The new text is checked first: it
-- must still run and yield the value. Any failure raises an error and leaves the file untouched.

local function quote(value)
    -- Lua string literal on one line: control bytes as decimal escapes, UTF-8 bytes as they are.
    return '"' .. value:gsub('[%c"\\]', function(c)
        if c == '"' or c == '\\' then
            return '\\' .. c
        end
        return string.format('\\%03d', c:byte())
    end) .. '"'
end

local function split_lines(text)
    -- Each element keeps its own line ending; a last line without one is kept as it is.
    local lines = {}
    local start = 1
    while start <= #text do
        local stop = text:find('\n', start, true)
        if not stop then
            lines[#lines + 1] = text:sub(start)
            break
        end
        lines[#lines + 1] = text:sub(start, stop)
        start = stop + 1
    end
    return lines
end

local function assigned_name(line)
    -- Name of a plain top-level assignment "name = ...", or nil (comparisons "==" are not assignments).
    local name, rest = line:match('^[ \t]*([%a_][%w_]*)[ \t]*=(.?)')
    if name and rest ~= '=' then
        return name
    end
    return nil
end

local function yields(text, name, key, value)
    -- The rewritten script must still run on its own (no library, as install.exe reads it) and give the
    -- new value; an assignment spanning several lines, for one, cannot be replaced line by line.
    local env = {}
    local chunk = load(text, '=' .. name, 't', env)
    return chunk ~= nil and pcall(chunk) and env[key] == value
end

local function read_all(path)
    local f, err = io.open(path, 'rb')
    if not f then
        error('cannot open ' .. path .. ': ' .. tostring(err))
    end
    local text, rerr = f:read('*a')
    f:close()
    if not text then
        error('cannot read ' .. path .. ': ' .. tostring(rerr))
    end
    return text
end

local function write_all(path, text)
    local f, err = io.open(path, 'wb')
    if not f then
        error('cannot create ' .. path .. ': ' .. tostring(err))
    end
    local ok, werr = f:write(text)
    if ok then
        ok, werr = f:flush()
    end
    f:close()
    if not ok then
        os.remove(path)
        error('cannot write ' .. path .. ': ' .. tostring(werr))
    end
end

local function replace_file(path, text)
    local temp = path .. '.new'
    local backup = path .. '.old'
    write_all(temp, text)
    -- Renaming onto an existing file fails on Windows: move the original aside first, and back again if
    -- the new file cannot take its place.
    os.remove(backup)
    local ok, err = os.rename(path, backup)
    if not ok then
        os.remove(temp)
        error('cannot replace ' .. path .. ': ' .. tostring(err))
    end
    ok, err = os.rename(temp, path)
    if not ok then
        os.rename(backup, path)
        os.remove(temp)
        error('cannot replace ' .. path .. ': ' .. tostring(err))
    end
    os.remove(backup)
end

function setconfigsvalue(file, key, value)
    if type(file) ~= 'string' or type(key) ~= 'string' or type(value) ~= 'string' then
        error('setconfigsvalue(file, key, value) takes three strings')
    end
    if not key:match('^[%a_][%w_]*$') then
        error('not a configuration key: ' .. key)
    end
    local text = read_all(file)
    local lines = split_lines(text)
    local found = false
    for i, line in ipairs(lines) do
        if assigned_name(line) == key then
            local indent = line:match('^[ \t]*')
            local ending = line:match('\r?\n$') or ''
            lines[i] = indent .. key .. ' = ' .. quote(value) .. ending
            found = true
        end
    end
    if not found then
        local newline = text:find('\r\n', 1, true) and '\r\n' or '\n'
        if #lines > 0 and not lines[#lines]:find('\n$') then
            lines[#lines] = lines[#lines] .. newline
        end
        lines[#lines + 1] = key .. ' = ' .. quote(value) .. newline
    end
    local rewritten = table.concat(lines)
    if not yields(rewritten, file, key, value) then
        error('the assignment of ' .. key .. ' in ' .. file .. ' cannot be rewritten; file left as it was')
    end
    replace_file(file, rewritten)
end
