# Where install-plugins.sh puts things and uninstall-plugins.sh removes them from (sourced).
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
app_id="audio.brevane.Vessmor"
applications_dir="$data_home/applications"
icon_theme_dir="$data_home/icons/hicolor"
icon_dir="$icon_theme_dir/256x256/apps"
