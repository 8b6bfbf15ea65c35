-- One half of the DAW round trip, run by Ardour's headless session tool:
--   ardour7-lua roundtrip.lua create|reopen VST3|LV2 <plug-in name or URI> <session dir>
-- "create" builds a session with Vessmor on a stereo track, sets Depth and Mix, renders and saves.
-- "reopen" loads that session in a fresh process and renders again. Renders land in the
-- session's audio folder as <name>%L.wav and <name>%R.wav; daw_roundtrip.py compares them and
-- the parameter values printed on lines starting with "VALUE".

local phase, format, plugin_id, session_dir = arg[1], arg[2], arg[3], arg[4]

local SESSION_NAME = "roundtrip"
local RATE = 48000
local LENGTH = 2 * RATE
local DEPTH, MIX = 0.8, 0.0

-- print() is buffered; a crash inside a plug-in would swallow what was printed before it.
local function say (...)
	local parts = {}
	for _, v in ipairs ({...}) do parts[#parts + 1] = tostring (v) end
	io.stdout:write (table.concat (parts, " ") .. "\n")
	io.stdout:flush ()
end

local function control (proc, label)
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local c = automatable:automation_control (param, false)
		if not c:isnil () and c:desc ().label == label then return c end
	end
	error ("the plug-in has no parameter named " .. label)
end

-- Offline render of the track with its processing (Ardour's "bounce"). Session:simple_export()
-- is what users run, but in Ardour 7.3 it corrupts the heap in many ardour7-lua runs (crashes
-- inside Ardour's export code). A bounce runs the same plug-in, and like an export it makes
-- Ardour re-prepare the plug-in (for the bounce's block size) before and after.
local function render (track, name)
	local region = track:bounce_range (0, LENGTH, ARDOUR.InterThreadInfo (), track:main_outs (), false, name)
	assert (not region:isnil (), "rendering " .. name .. " failed")
end

-- A VST3 parameter is read back from the plug-in itself. An LV2 patch property only echoes what
-- Ardour last sent, so for LV2 the driver judges the sound alone.
local function report_depth (proc, when)
	if format == "VST3" then
		say ("VALUE", string.format ("%.4f", control (proc, "Depth"):get_value ()), when)
	end
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if phase == "create" then
	assert (create_session (session_dir, SESSION_NAME, RATE), "cannot create the session")
	local track = Session:new_audio_track (2, 2, nil, 1, "Chorus", ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()

	-- Ardour 7's Lua cannot import a file: bounce Ardour's own noise generator into a region.
	local noise = ARDOUR.LuaAPI.new_luaproc (Session, "ACE Noise")
	assert (not noise:isnil (), "Ardour's ACE Noise generator is missing")
	assert (track:add_processor_by_index (noise, 0, nil, true) == 0)
	local region = track:bounce_range (0, LENGTH, ARDOUR.InterThreadInfo (), noise, true, "signal")
	assert (not region:isnil (), "bouncing the test signal failed")
	track:remove_processor (noise, nil, true)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, ARDOUR.PluginType[format], "")
	assert (not plugin:isnil (), "Ardour did not find the " .. format .. " plug-in " .. plugin_id)
	assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "cannot insert the plug-in")

	render (track, "wet") -- defaults: Mix 100 %
	control (plugin, "Depth"):set_value (DEPTH, PBD.GroupControlDisposition.NoGroup)
	control (plugin, "Mix"):set_value (MIX, PBD.GroupControlDisposition.NoGroup)
	report_depth (plugin, "when set")
	render (track, "set") -- the plug-in runs with the new values before the session is saved
	report_depth (plugin, "after rendering")

	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif phase == "reopen" then
	assert (load_session (session_dir, SESSION_NAME), "cannot load the session")
	local route = Session:route_by_name ("Chorus")
	assert (not route:isnil (), "the track is gone")
	local track = route:to_track ()
	local plugin = track:nth_plugin (0)
	assert (not plugin:isnil (), "the plug-in is gone")

	report_depth (plugin, "after re-opening")
	render (track, "reopened")
	report_depth (plugin, "after rendering again")

	-- The reference: the same region with the plug-in out of the path.
	plugin:deactivate ()
	render (track, "dry")
	close_session ()
else
	error ("unknown phase " .. tostring (phase))
end

say ("FINISHED", phase)
