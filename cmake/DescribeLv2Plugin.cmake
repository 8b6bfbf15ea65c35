# cmake -DTTL=<bundle>/dsp.ttl -P DescribeLv2Plugin.cmake
# Rewrites the plug-in description JUCE's LV2 helper wrote: a chorus, and no empty mailbox.
file(READ "${TTL}" ttl)
string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:ChorusPlugin , lv2:Plugin ;" ttl "${ttl}")
string(REGEX REPLACE "\t\tfoaf:mbox <> ;\n" "" ttl "${ttl}")
if(NOT ttl MATCHES "lv2:ChorusPlugin")
    message(FATAL_ERROR "${TTL}: no plug-in class to rewrite")
endif()
file(WRITE "${TTL}" "${ttl}")
