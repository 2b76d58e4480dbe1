#include "lx_objects_registration.h"

#include <algorithm>
#include <mutex>

#include "archive/persistent_class.h"
#include "audio_buses/audio_buses.h"
#include "core/rgb_data.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/kvessa_outputs.h"
#include "integrations/kvessa_scenes.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "interactions/interaction_property_key.h"
#include "io_modules/iom_instance_status_variable.h"
#include "io_modules/iom_package.h"
#include "output/content_target.h"
#include "output/crossfade_path.h"
#include "output/dimmer_curve.h"
#include "output/direct_connect_addresses.h"
#include "output/ethernet_sources.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model.h"
#include "output/fixture_model_element.h"
#include "output/fixture_model_key.h"
#include "output/fixture_tool_tip_options_state.h"
#include "output/free_user_numbers.h"
#include "output/function.h"
#include "output/fx_table.h"
#include "output/output_mask.h"
#include "output/param_range.h"
#include "output/parameter.h"
#include "output/patch_record.h"
#include "output/rdm_key.h"
#include "output/rdm_project_properties.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "output/user_object_id.h"
#include "scheduling_registration.h"
#include "stream/korvel_core_types.h"
#include "tags/open_period.h"
#include "timecode_buses/timecode_buses.h"

#include "output/controller.h"
#include "output/edmx_pass_through_bus.h"
#include "output/node_key.h"
#include "output/rd_key.h"
#include "output/remote_device.h"
#include "third_party_devices/device_config.h"
#include "third_party_devices/third_party_device.h"

#include "output/web_interface_properties.h"

#include "dali/dali_device_instances.h"
#include "dali/dali_group.h"
#include "dali/dali_integration_settings.h"
#include "dali/dali_interface.h"
#include "dali/dali_monitoring.h"
#include "dali/dali_project_properties.h"
#include "dali/dali_scene.h"
#include "dali/dali_test_settings.h"

#include "output/dali_fixture_properties.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_overrides.h"
#include "output/fixture_sampler.h"
#include "output/space_location.h"

#include "output/background_element.h"
#include "output/frame_array.h"
#include "output/kinet_power_supply.h"
#include "output/layout.h"
#include "output/layout_properties.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"
#include "output/pixture_group.h"

#include "integrations/kvessa_output_tag_set.h"
#include "integrations/kvessa_scene.h"
#include "output/rdm_universe_key.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "tags/taggable_object.h"
#include "tags/tag.h"
#include "project/gui_features.h"
#include "project/location_data.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "view_states/interface_manager_state.h"
#include "view_states/pivra_view_states.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"
#include "view_states/user_interface_state.h"
#include "util/scheduling_event.h"

#include "output/bitmap_font.h"
#include "output/gradient.h"
#include "presets/custom_preset.h"
#include "presets/parameter_value.h"
#include "programming/colour_gradient.h"
#include "programming/lkel.h"
#include "output/custom_properties.h"
#include "project/object_folder.h"
#include "project/preset_template_state.h"
#include "project/project_replication.h"
#include "view_states/onboarding_state.h"
#include "pivra/media_resource.h"
#include "pivra/override_properties.h"
#include "pivra/panorama.h"
#include "pivra/password_store.h"
#include "pivra/pivra_project.h"
#include "pivra/pivra_user.h"
#include "pivra/playlist.h"
#include "interface/font_data.h"
#include "interface/interface_configuration.h"
#include "interface/interface_control.h"
#include "interface/interface_font.h"
#include "interface/interface_page.h"
#include "interface/interface_skin.h"
#include "interface/interface_theme.h"
#include "interface/skin_property.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "dali/dali_el.h"
#include "groups/group.h"
#include "groups/space.h"
#include "programming/look.h"
#include "programming/timeline_el.h"
#include "programming/timeline.h"
#include "programming/cue_list.h"
#include "programming/playback_group.h"
#include "project/text_slot_values.h"
#include "view_states/plan_item_mask_state.h"
#include "dali/dali_macro.h"
#include "output/composition.h"
#include "output/media_clip.h"
#include "programming/timeline_fragment.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "presets/structured_parameter_records.h"
#include "interface/skin_property_object.h"
#include "output/controller_legacy_records.h"
#include "record_type_traits.h"
#include "stations/touch_types.h"

namespace lx_objects_registration_detail {

template <typename Property>
Archive::TypeRegistration skinPropertyRegistration(const char* name)
{
    return {Property::TYPE_NUMBER, QString::fromLatin1(name), &Archive::makeObject<SkinPropertyObject<Property>>};
}

} // namespace lx_objects_registration_detail

// Triggers with their conditions, actions, scripts and value records; interaction
// bindings and transforms; IO modules, instances and the handler type registry.
#include "lx_objects_trigger_registration.h"

std::vector<Archive::TypeRegistration> lxObjectsTypeRegistrations()
{
    using lx_objects_registration_detail::skinPropertyRegistration;
    using namespace Archive;
    std::vector<TypeRegistration> registrations = {
        valueTypeRegistration<RangeMode>(),
        valueTypeRegistration<ParamRange>(),
        valueTypeRegistration<Parameter>(),
        valueTypeRegistration<FixOrGroupKey>(),
        valueTypeRegistration<FixtureModelKey>(),
        valueTypeRegistration<UserObjectId>(),
        // Functions, fixture types and their elements, dimmer curves, crossfade paths and
        // effect tables.
        persistentClassRegistration<Function>(),
        persistentClassRegistration<FixtureModel>(),
        valueTypeRegistration<FixtureModelSpec>(),
        valueTypeRegistration<PatchMapEntry>(),
        valueTypeRegistration<HueTable>(),
        valueTypeRegistration<RdmKey>(),
        valueTypeRegistration<FixtureModelElement>(),
        valueTypeRegistration<ConstChanInfo>(),
        valueTypeRegistration<PatchPointData>(),
        valueTypeRegistration<DuplicateChanInfo>(),
        persistentClassRegistration<DimmerCurve>(),
        persistentClassRegistration<CrossfadePath>(),
        persistentClassRegistration<FxTable>(),
        // Universes, their addresses and patch records; free user numbers.
        persistentClassRegistration<Universe>(),
        valueTypeRegistration<UniverseAddress>(),
        valueTypeRegistration<ZmvPatchRecord>(),
        valueTypeRegistration<FreeUserNumbers>(),
        valueTypeRegistration<PatchRecord>(),
        // Content records, IO-module packages, open periods, interaction keys, tool-tip
        // options.
        valueTypeRegistration<ContentTarget>(),
        valueTypeRegistration<ContentTargetInstance>(),
        valueTypeRegistration<IoMContributor>(),
        valueTypeRegistration<IoMPackage>(),
        valueTypeRegistration<OutputMask>(),
        valueTypeRegistration<IoMInstanceStatusVariable>(),
        valueTypeRegistration<OpenPeriod>(),
        valueTypeRegistration<InteractionPropertyKey>(),
        persistentClassRegistration<FixtureToolTipOptionsState>(),
        // Project buses and sources, RDM schedules, integration settings, brand outputs.
        persistentClassRegistration<TimecodeBuses>(),
        persistentClassRegistration<AudioBuses>(),
        persistentClassRegistration<EthernetSources>(),
        valueTypeRegistration<TimecodeBuses::Bus>(),
        persistentClassRegistration<DirectConnectAddresses>(),
        persistentClassRegistration<BrevanConfigData>(),
        persistentClassRegistration<SimpleEthernetApiSettings>(),
        persistentClassRegistration<KVessaOutputs>(),
        valueTypeRegistration<KVessaOutputs::OutputTarget>(),
        valueTypeRegistration<TestSchedule>(),
        persistentClassRegistration<RdmProjectProperties>(),
        persistentClassRegistration<KVessaScenes>(),
        persistentClassRegistration<MqttIntegrationSettings>(),
        persistentClassRegistration<EthernetOutputIntegrationSettings>(),
        valueTypeRegistration<EthernetOutputIntegrationSettings::MessageEntry>(),
        // Controllers, remote devices, third-party devices, eDMX pass-through buses and
        // node keys.
        persistentClassRegistration<Controller>(),
        valueTypeRegistration<ControllerSerial>(),
        valueTypeRegistration<ControllerPlanTransform>(),
        persistentClassRegistration<RemoteDevice>(),
        valueTypeRegistration<RDKey>(),
        valueTypeRegistration<NodeKey>(),
        persistentClassRegistration<EdmxPassThroughBus>(),
        persistentClassRegistration<ThirdPartyDevice>(),
        valueTypeRegistration<ThirdPartyDeviceKey>(),
        valueTypeRegistration<ThirdPartyDevices::DeviceConfig>(),
        valueTypeRegistration<ThirdPartyDevices::AdvatekConfig>(),
        valueTypeRegistration<ThirdPartyDevices::CommonSettings>(),
        // Web-interface properties with the entries of their old layout.
        persistentClassRegistration<WebInterfaceProperties>(),
        valueTypeRegistration<WebInterfaceProperties::LegacyEntry>(),
        // DALI interfaces with their groups and device instances, DALI scenes and their
        // directory, emergency-test settings, the DALI integration, ballast monitoring.
        persistentClassRegistration<DaliInterface>(),
        valueTypeRegistration<DaliInterfaceLegacyEntry>(),
        valueTypeRegistration<DaliGroup>(),
        valueTypeRegistration<DaliDeviceInstances>(),
        valueTypeRegistration<DaliDeviceInstances::Instance>(),
        persistentClassRegistration<DaliScene>(),
        archiveDirectoryRegistration<DaliScene, 13>(DALI_SCENE_DIRECTORY_ARRAY_ID),
        persistentClassRegistration<DaliProjectProperties>(),
        valueTypeRegistration<DaliTestSchedule>(),
        valueTypeRegistration<DaliTestSettings>(),
        persistentClassRegistration<DaliIntegrationSettings>(),
        valueTypeRegistration<DaliIntegrationSettings::ChannelMapping>(),
        valueTypeRegistration<DaliMonitoring::InterfaceRecord>(),
        abstractClassRegistration<DaliMonitoring::AbstractBallastData>(),
        persistentClassRegistration<DaliMonitoring::BallastData>(),
        persistentClassRegistration<DaliMonitoring::EmergencyBallastData>(),
        // Fixtures with their DALI settings, elements, placements and samplers; RDM UID
        // overrides.
        persistentClassRegistration<Fixture>(),
        valueTypeRegistration<DaliFixtureProperties>(),
        persistentClassRegistration<FixtureElement>(),
        valueTypeRegistration<FixtureElementLegacyPatch>(),
        persistentClassRegistration<FixtureInstance>(),
        valueTypeRegistration<SpaceLocation>(),
        persistentClassRegistration<FixtureSampler>(),
        valueTypeRegistration<FixtureSamplerGeometry>(),
        persistentClassRegistration<FixtureOverrides>(),
        valueTypeRegistration<FixtureOverrideEntry>(),
        // Pixel matrices, frame arrays, pixel containers and groups, layouts and their
        // backgrounds, KiNET power supplies.
        persistentClassRegistration<PixelMatrix>(),
        valueTypeRegistration<PixmatFixtureInfo>(),
        persistentClassRegistration<FrameArray>(),
        persistentClassRegistration<PixtureContainer>(),
        valueTypeRegistration<Pixture>(),
        persistentClassRegistration<PixtureGroup>(),
        persistentClassRegistration<Layout>(),
        valueTypeRegistration<LayoutProperties>(),
        persistentClassRegistration<BackgroundElement>(),
        persistentClassRegistration<KinetPowerSupply>(),
        // Taggable objects and tag sets; the kVessa scene
        // and output tag set.
        persistentClassRegistration<TaggableObject>(),
        persistentClassRegistration<TagSet>(),
        persistentClassRegistration<CustomTagSet>(),
        persistentClassRegistration<DayNightTagSet>(),
        persistentClassRegistration<EmergencyTagSet>(),
        persistentClassRegistration<TwentyFourHourRhythmTagSet>(),
        persistentClassRegistration<OccupancyTagSet>(),
        persistentClassRegistration<RotaryDialTagSet>(),
        persistentClassRegistration<TypeOfDayTagSet>(),
        persistentClassRegistration<SeasonTagSet>(),
        persistentClassRegistration<HardwareInputTagSet>(),
        persistentClassRegistration<KVessaOutputTagSet>(),
        persistentClassRegistration<KVessaScene>(),
        // Tags and their scheduled kinds, the opening-times set.
        persistentClassRegistration<Tag>(),
        persistentClassRegistration<AnnualEventTag>(),
        persistentClassRegistration<AstroOrActualTimeTag>(),
        persistentClassRegistration<DaysOfWeekTag>(),
        persistentClassRegistration<ComplexScheduleTag>(),
        persistentClassRegistration<OpeningTimesTagSet>(),
        // Project feature switches.
        persistentClassRegistration<GuiFeatures>(),
        // Project properties with the location and locale values; provenance.
        persistentClassRegistration<ProjectProperties>(),
        valueTypeRegistration<LocationData>(),
        valueTypeRegistration<GeoCoord>(),
        valueTypeRegistration<DstRule>(),
        valueTypeRegistration<LocaleData>(),
        persistentClassRegistration<ProjectProvenance>(),
        valueTypeRegistration<ProvenanceRecord>(),
        // View states saved with the project, and those of one edition's project model.
        persistentClassRegistration<ColourDataState>(),
        persistentClassRegistration<BrowserState>(),
        valueTypeRegistration<BrowserModelPath>(),
        persistentClassRegistration<LayoutManagerState>(),
        persistentClassRegistration<PixelMatrixViewState>(),
        valueTypeRegistration<PlanTransformData>(),
        persistentClassRegistration<InterfaceManagerState>(),
        valueTypeRegistration<NewInterfaceData>(),
        valueTypeRegistration<NewInterfacePageData>(),
        valueTypeRegistration<NavigationButtonData>(),
        persistentClassRegistration<ReportWidgetState>(),
        persistentClassRegistration<ExportWizardState>(),
        persistentClassRegistration<DaliViewState>(),
        persistentClassRegistration<TimelineViewState>(),
        valueTypeRegistration<TimelineTransformData>(),
        persistentClassRegistration<TriggerViewState>(),
        valueTypeRegistration<SourceCodeEditorData>(),
        persistentClassRegistration<IoMManagerState>(),
        persistentClassRegistration<PatchViewState>(),
        persistentClassRegistration<ScheduleViewState>(),
        persistentClassRegistration<UserInterfaceState>(),
        persistentClassRegistration<Pivra::ProjectViewState>(),
        persistentClassRegistration<Pivra::PanoramaViewState>(),
        persistentClassRegistration<Pivra::ScheduleViewState>(),
        // Scheduled events: the event of the scheduling layer and the project's own.
        persistentClassRegistration<Scheduling::Event>(),
        persistentClassRegistration<Zelvo::SchedulingEvent>(),
        // Look elements, colour gradients and custom presets; a preset's value map (183)
        // and its values (184) are framed under the preset's name.
        valueTypeRegistration<Lkel>(),
        valueTypeRegistration<ColourGradient>(),
        persistentClassRegistration<CustomPreset>(),
        valueTypeRegistration<CustomPresetValueMap>(),
        valueTypeRegistration<CustomPresetValue>(),
        // Bitmap fonts and their glyphs; older streams frame the fixed glyph table by 205.
        valueTypeRegistration<BitmapFont>(),
        valueTypeRegistration<BitmapGlyph>(),
        valueTypeRegistration<LegacyBitmapFontMetrics>(),
        // Object folders, onboarding, preset-template numbers; custom properties and
        // replications.
        persistentClassRegistration<ObjectFolder>(),
        persistentClassRegistration<OnboardingState>(),
        persistentClassRegistration<PresetTemplateState>(),
        persistentClassRegistration<CustomProperties>(),
        persistentClassRegistration<ProjectReplication>(),
        // One edition's project model, every class under the name "Pivra".
        persistentClassRegistration<Pivra::Project>(),
        persistentClassRegistration<Pivra::Panorama>(),
        persistentClassRegistration<Pivra::Playlist>(),
        abstractClassRegistration<Pivra::PlayAction>(),
        persistentClassRegistration<Pivra::JumpPlayAction>(),
        persistentClassRegistration<Pivra::MediaPlayAction>(),
        persistentClassRegistration<Pivra::DelayPlayAction>(),
        persistentClassRegistration<Pivra::TriggerPlayAction>(),
        persistentClassRegistration<Pivra::TimelinePlayAction>(),
        persistentClassRegistration<Pivra::IntensityPlayAction>(),
        persistentClassRegistration<Pivra::PanoramaContentInstance>(),
        valueTypeRegistration<Pivra::MediaResourceKey>(),
        persistentClassRegistration<Pivra::MediaResource>(),
        persistentClassRegistration<Pivra::PasswordStore>(),
        persistentClassRegistration<Pivra::OverrideProperties>(),
        archiveDirectoryRegistration<Pivra::Playlist, 5>(),
        persistentClassRegistration<Pivra::User>(),
        valueTypeRegistration<Pivra::DeviceCredentials>(),
        // The in-project touch interface: configurations, pages, switchers, controls, fonts,
        // themes with their skins and skin properties; stations and touch stations.
        valueTypeRegistration<InterfaceConfigurationHeader>(),
        persistentClassRegistration<InterfaceConfiguration>(),
        persistentClassRegistration<InterfaceControl>(),
        persistentClassRegistration<InterfaceButton>(),
        persistentClassRegistration<InterfaceSlider>(),
        persistentClassRegistration<InterfaceColourPicker>(),
        persistentClassRegistration<InterfaceKeypad>(),
        persistentClassRegistration<InterfaceLabel>(),
        persistentClassRegistration<InterfaceClock>(),
        valueTypeRegistration<NavigationButtons>(),
        persistentClassRegistration<InterfacePage>(),
        persistentClassRegistration<InterfacePageSwitcher>(),
        valueTypeRegistration<SkinTransition>(),
        valueTypeRegistration<InterfaceSkin>(),
        valueTypeRegistration<InterfaceSkinSet>(),
        valueTypeRegistration<SkinPropertyKey>(),
        // Skins make their properties by value kind; the registry makes them held in an
        // object of the database's family. The base is abstract.
        TypeRegistration{SkinProperty::TYPE_NUMBER, QString::fromLatin1(SkinProperty::TYPE_NAME), nullptr},
        skinPropertyRegistration<IntSkinProperty>("IntSkinProperty"),
        skinPropertyRegistration<DoubleSkinProperty>("DoubleSkinProperty"),
        skinPropertyRegistration<BoolSkinProperty>("BoolSkinProperty"),
        skinPropertyRegistration<StringSkinProperty>("StringSkinProperty"),
        skinPropertyRegistration<ColourSkinProperty>("ColourSkinProperty"),
        skinPropertyRegistration<ImageSkinProperty>("ImageSkinProperty"),
        persistentClassRegistration<InterfaceTheme>(),
        valueTypeRegistration<ThemeImageSourceLookup>(),
        persistentClassRegistration<ResourceKeys>(),
        persistentClassRegistration<InterfaceFont>(),
        persistentClassRegistration<FontData>(),
        persistentClassRegistration<Theme>(),
        valueTypeRegistration<ThemeLegacyEntries::Entry>(),
        valueTypeRegistration<StationModel>(),
        valueTypeRegistration<StationModel::ModelClass>(),
        valueTypeRegistration<Touch::PageTemplateType>(),
        persistentClassRegistration<Station>(),
        valueTypeRegistration<PageSet>(),
        persistentClassRegistration<TouchStation>(),
        valueTypeRegistration<PageIdentifier>(),
        valueTypeRegistration<WelcomePageSettings>(),
        valueTypeRegistration<WelcomePageZoneSettings>(),
        valueTypeRegistration<WelcomeZoneImage>(),
        // Groups and spaces, looks with their side tables, timeline element records,
        // DALI values and scenes; each release layer of a look is framed under its name.
        persistentClassRegistration<Group>(),
        persistentClassRegistration<Space>(),
        valueTypeRegistration<SpaceGroupRef>(),
        valueTypeRegistration<Look>(),
        valueTypeRegistration<Look::ReleaseLayer>(),
        valueTypeRegistration<LookSequence>(),
        valueTypeRegistration<LookFragment>(),
        valueTypeRegistration<TimelineEl>(),
        valueTypeRegistration<DaliEl>(),
        valueTypeRegistration<DaliElLegacyRecord>(),
        persistentClassRegistration<Scene>(),
        persistentClassRegistration<StaticScene>(),
        // The shared records of the parameter kinds 200-219, framed by their numbers.
        valueTypeRegistration<ContourParameters>(),
        valueTypeRegistration<TextProperties>(),
        valueTypeRegistration<DynamicText>(),
        valueTypeRegistration<DynamicTextPart>(),
        valueTypeRegistration<ParticleSystem>(),
        // Timelines with their placed elements, settings and waypoint sections.
        persistentClassRegistration<Timeline>(),
        valueTypeRegistration<TimelineFragment>(),
        valueTypeRegistration<TimelineProperties>(),
        valueTypeRegistration<TimelineOptions>(),
        valueTypeRegistration<WaypointSection>(),
        valueTypeRegistration<WaypointTime>(),
        valueTypeRegistration<AbLoopRegion>(),
        // Cue lists with their cues and macros, playback groups, text slots, plan masks.
        persistentClassRegistration<Cuelist>(),
        valueTypeRegistration<Cue>(),
        valueTypeRegistration<CueMacro>(),
        valueTypeRegistration<DaliMacro>(),
        persistentClassRegistration<PlaybackGroup>(),
        persistentClassRegistration<TextSlotValues>(),
        persistentClassRegistration<PlanItemMaskState>(),
        // Compositions and adjustments of video controllers.
        persistentClassRegistration<Composition>(),
        persistentClassRegistration<Adjustment>(),
        // Imported media and DMX recordings.
        persistentClassRegistration<MediaClip>(),
        persistentClassRegistration<DmxRecording>(),
    };
    // Triggers, conditions, actions and scripts with their value records; interaction
    // bindings and their transform definitions; IO modules, instances and the handler
    // type registry.
    appendTriggerAndIoModuleRegistrations(registrations);
    std::stable_sort(registrations.begin(), registrations.end(),
                     [](const TypeRegistration& a, const TypeRegistration& b) { return a.typeNumber < b.typeNumber; });
    return registrations;
}

void registerLxObjectsTypes()
{
    // The layers below first. Which number a shared name (such as "Scheduling", shared
    // with the scheduling layer's value types) maps to does not depend on this order: the
    // registry gives every name its lowest number.
    registerKorvelCoreTypes();
    registerSchedulingTypes();
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const Archive::TypeRegistration& registration : lxObjectsTypeRegistrations())
            Archive::TypeRegistry::registerType(registration);
        // Known by name, so that these values travel in QVariants (and their data
        // streams) and in queued signals.
        qRegisterMetaType<Rdm::UniverseKey>();
        qRegisterMetaType<TagSet::Type>("TagSet::Type");
        // The legacy palette of parameter values travels as a stream context value;
        // interface gradients travel in themes' QVariants.
        qRegisterMetaType<std::vector<RGBData>>();
        qRegisterMetaType<Gradient>();
    });
}
